#pragma once

#include "core/unresolved_marks.h"

#include <QObject>
#include <QStringList>
#include <vector>

namespace tv {

class EditorPane;

// Marks in a result pane for what a parse left unresolved: a red squiggle under each stretch,
// and, while the mouse rests on it, a tooltip that says why. The text itself is never changed;
// a new text in the pane drops the marks with the old one.
class ReferenceMarks : public QObject {
    Q_OBJECT
public:
    // Marks in pane, which owns them (EditorPane::marks()).
    explicit ReferenceMarks(EditorPane* pane);

    // Replaces the pane's marks; line and columns as the pane's lines give them.
    void show(const std::vector<TextMark>& marks);
    // The tooltip of the mark at a Scintilla position (a UTF-8 byte offset); empty for none.
    QString tipAt(long position) const;
    // The Scintilla indicator the marks are drawn with.
    int indicator() const { return indicator_; }

    // "Нет библиотечного скрипта "<name>" в БД" and the like.
    static QString tipText(const TextMark& mark);

private:
    void showTip(int position, int x, int y);

    EditorPane* pane_;
    int indicator_;
    QStringList tips_; // indicator value - 1 -> tooltip
};

} // namespace tv
