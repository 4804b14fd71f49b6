#pragma once

#include <QFrame>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tv {

class EditorPane;

// A find bar under an editor pane: the text to find, match case, whole word. It moves the
// pane's selection to a match and never changes the pane's text. Hidden until opened; Escape
// in the pane closes it.
class FindBar : public QFrame {
    Q_OBJECT
public:
    // Builds the bar at the bottom of pane, which owns it (EditorPane::findBar()).
    explicit FindBar(EditorPane* pane);

    // Shows the bar with the focus in its text, which is the pane's selection when that is part
    // of one line.
    void open();
    // Hides the bar; the focus goes back to the pane.
    void close();
    // Selects the next (previous) match after (before) the selection, going round past the end
    // (start) of the text. False, with the selection left alone, when the text has no match.
    bool findNext();
    bool findPrevious();

    // The bar's fields, built at the first call that needs them (a window opens with four
    // bars, most of them never used).
    QLineEdit* textField() { return built().text_; }
    QCheckBox* matchCase() { return built().matchCase_; }
    QCheckBox* wholeWord() { return built().wholeWord_; }
    QLabel* status() { return built().status_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FindBar& built();
    bool find(bool forward);

    EditorPane* pane_;
    QLineEdit* text_ = nullptr;
    QCheckBox* matchCase_ = nullptr;
    QCheckBox* wholeWord_ = nullptr;
    QLabel* status_ = nullptr;
};

} // namespace tv
