#pragma once

#include "core/line_list.h"
#include "ui/editor_settings.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QsciScintilla;

namespace tv {

class FindBar;
class ReferenceMarks;

// A Pascal-highlighting editor with a gutter and a footer showing the caret's line and column.
//
// The pane's lines are a LineList that the program reads and changes in place; pane line i is
// editor line i. Whenever the program takes the lines (lines(), text(), setText(), clear()),
// every line first loses its trailing code units <= U+0020, and the stripped lines replace the
// shown ones. Every change by the program empties the undo history, removes the selection and
// keeps the caret on its line and column as far as the new text allows; the pane never has
// zero lines. The user's typing keeps its undo history.
//
// The editor takes the Tab key; Ctrl+Tab and Ctrl+Shift+Tab move the focus on to the next or
// previous element. The pane passes its focus on to the editor, the element a screen reader
// reads. Under the editor and its footer lies the pane's find bar, hidden until opened; a pane
// built to mark what a parse left unresolved holds those marks too.
class EditorPane : public QWidget, private LineListObserver {
    Q_OBJECT
public:
    explicit EditorPane(const EditorSettings& settings, QWidget* parent = nullptr);
    ~EditorPane() override;

    // The lines, taken: stripped of trailing blanks and control characters.
    LineList& lines();
    // The lines joined, CR LF after every line.
    QString text();
    // Splits text into the pane's lines, kept as they come until next taken.
    void setText(const QString& text);
    // Leaves one empty line.
    void clear();

    QsciScintilla* editor() const { return editor_; }
    QLabel* footer() const { return footer_; }
    FindBar* findBar() const { return findBar_; }
    // None unless the pane was built with settings.marksUnresolved.
    ReferenceMarks* marks() const { return marks_; }

    // Scintilla's positions are UTF-8 byte offsets into the text the editor shows; the program's
    // count UTF-16 code units. Every conversion between the two is one of these.
    //
    // The text the editor shows, which may hold what the lines have not taken yet.
    QString shownText() const;
    // The UTF-16 offset into shownText() of a position, and the position of an offset.
    qsizetype unitsBefore(long position) const;
    long positionAfter(qsizetype units) const;
    // The UTF-16 column of a position within its line, and the position of a line's column: as
    // far as the line goes, and never between the halves of a surrogate pair.
    qsizetype columnOf(long position) const;
    long positionOf(long line, qsizetype column) const;

private:
    void linesChanged(LineList& lines) override;
    void showLines();
    QStringList editorLines() const;
    void showCaret();
    void toggleBookmark(int line);
    void showScrollWidth();

    QsciScintilla* editor_;
    QLabel* footer_;
    FindBar* findBar_;
    ReferenceMarks* marks_ = nullptr;
    LineList lines_;
    bool userEdited_ = false;   // the editor holds text the lines have not taken yet
    bool showing_ = false;      // the program is writing the editor
    long shownScrollWidth_ = 1; // the horizontal range the scroll bar was last given
};

} // namespace tv
