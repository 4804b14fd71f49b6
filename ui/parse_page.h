#pragma once

// The shape both tabs share: a box on top (the path variables, the list of scripts) over a
// panel with the source pane, the parse button's column and the result pane side by side.

#include <QString>
#include <QWidget>

class QToolButton;

namespace tv {

// What tells the two pages apart: their elements' names, the top box's caption and height, and
// the button column's width and spacers.
struct ParsePageNames {
    const char* page;
    const char* divider; // between the top box and the panel
    const char* topBox;
    QString topCaption;
    int topHeight;
    const char* panel;
    const char* panelDivider; // between the source box and the rest of the panel
    const char* sourceBox;
    const char* buttonColumn;
    int buttonColumnWidth;
    const char* topSpacer;
    const char* bottomSpacer; // none when null
    const char* resultBox;
};

// Builds the page around the given elements, which it takes over; its parts are made under the
// elements' parent. The page is made there too, unless one is given to fill.
QWidget* BuildParsePage(const ParsePageNames& names, QWidget* top, QWidget* source,
                        QToolButton* button, QWidget* result, QWidget* page = nullptr);

} // namespace tv
