#pragma once

#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>
#include <QSplitter>
#include <initializer_list>

class QToolButton;

namespace tv {

// The building blocks of the window's layouts. A part that holds others is made under the
// parent they have, so parts made under the window take its font and palette from the start and
// are never measured in another font first; placing a part in a layout only moves it there.

// A box layout of container (QVBoxLayout or QHBoxLayout) that lays the children edge to edge:
// no margins, no spacing.
template <class BoxLayout> BoxLayout* EdgeToEdge(QWidget* container) {
    auto* layout = new BoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// A group box with a caption whose one child fills it. The child (and the widget it passes its
// focus to) takes the caption without its trailing colon and blanks as its accessible name.
QGroupBox* MakeGroupBox(const char* name, const QString& caption, QWidget* content);

// A panel without a border, or with a raised outer and a lowered inner bevel.
enum class Bevel { None, RaisedLowered };
QFrame* MakePanel(const char* name, Bevel bevel, QWidget* parent = nullptr);

// Makes child fill container, edge to edge.
void Fill(QWidget* container, QWidget* child);

// A divider between a first part of fixed size and a second that takes the rest: 3 pixels of
// silver, with the resize cursor of its direction. Dragging it resizes the first part.
QSplitter* MakeDivider(const char* name, Qt::Orientation orientation, QWidget* first, int firstSize,
                       QWidget* second);

// A column of fixed width: an empty spacer of topSpacerHeight on top, then the button, 40 high
// and as wide as the column, then, when bottomSpacerName is given, a second empty spacer of
// bottomSpacerHeight. The rest of the column stays empty.
QFrame* MakeButtonColumn(const char* name, int width, const char* topSpacerName,
                         int topSpacerHeight, QToolButton* button,
                         const char* bottomSpacerName = nullptr, int bottomSpacerHeight = 0);

// Side by side without gaps; widgets of fixed width keep it, the others share the rest.
QWidget* MakeRow(std::initializer_list<QWidget*> widgets);

} // namespace tv
