#pragma once

#include <QObject>
#include <vector>

class QAbstractButton;
class QTabWidget;
class QWidget;

namespace tv {

class EditorPane;

// A page with a parse button and the source pane it parses.
struct ParseTrigger {
    QWidget* page;
    QAbstractButton* button;
    EditorPane* source;
};

// Keys for the parse buttons, which never take the focus themselves: F9 anywhere in the window
// presses the button of the current page, Ctrl+Return in a page's source pane presses that
// page's button. A press by key is the button's click, so it runs the button's own handler
// through the same error guard. Holding a key down presses once.
class ParseKeys : public QObject {
public:
    // F9 in window, for the pages added; the window owns the keys.
    ParseKeys(QWidget* window, const QTabWidget* pages);

    // A page's keys; a page built later is added when it is built.
    void add(const ParseTrigger& trigger);

private:
    std::vector<ParseTrigger> triggers_;
};

} // namespace tv
