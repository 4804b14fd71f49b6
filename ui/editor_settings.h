#pragma once

#include <QColor>
#include <QString>

namespace tv {

// What one editor pane is built with; system colours come from the pane's palette.
struct EditorSettings {
    QString fontFamily = QStringLiteral("Courier New");
    int fontPixelHeight = 13;
    QColor commentColor{0, 128, 128}; // teal, italic
    QColor stringColor{0, 0, 255};    // blue
    bool readOnly = false;            // refuses the user's changes, never the program's
    bool marksUnresolved = false;     // a result pane: underlines what a parse left unresolved
};

} // namespace tv
