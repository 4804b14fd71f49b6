// The window's keys beyond its parse buttons, and the find keys' handlers. Escape, which
// closes a find bar, belongs to the bar.

#include "ui/find_bar.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QShortcut>

namespace tv {
namespace {

// The pane that holds widget, or none.
EditorPane* paneOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (auto* pane = qobject_cast<EditorPane*>(widget))
            return pane;
    return nullptr;
}

// F3 and Shift+F3 find the bar's text again, showing the bar; with nothing to find yet they open
// it, as Ctrl+F does.
void findAgain(FindBar* bar, bool (FindBar::*step)()) {
    if (bar->textField()->text().isEmpty()) {
        bar->open();
        return;
    }
    bar->show();
    (bar->*step)();
}

} // namespace

void TfMain::addShortcuts() {
    const auto key = [this](const QKeySequence& sequence, void (TfMain::*handler)()) {
        connect(new QShortcut(sequence, this), &QShortcut::activated, this,
                [this, handler] { run(handler); });
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_O), &TfMain::OpenScript);
    key(QKeySequence(Qt::CTRL | Qt::Key_S), &TfMain::SaveResult);
    key(QKeySequence(Qt::CTRL | Qt::Key_F), &TfMain::FindOpen);
    key(QKeySequence(Qt::Key_F3), &TfMain::FindNext);
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), &TfMain::FindPrevious);
}

EditorPane* TfMain::findTarget() {
    const bool onDb = pcMain->currentWidget() == dbTab_.page;
    EditorPane* const shown[2] = {onDb ? dbTab().fsSyntaxMemo3 : filesTab_.fsSyntaxMemo1,
                                  onDb ? dbTab_.fsSyntaxMemo4 : filesTab_.fsSyntaxMemo2};
    EditorPane* focused = paneOf(QApplication::focusWidget());
    for (EditorPane* pane : shown)
        if (pane == focused)
            return pane;
    for (EditorPane* pane : shown)
        if (pane->findBar()->isVisible())
            return pane;
    return shown[0];
}

void TfMain::FindOpen() {
    findTarget()->findBar()->open();
}

void TfMain::FindNext() {
    findAgain(findTarget()->findBar(), &FindBar::findNext);
}

void TfMain::FindPrevious() {
    findAgain(findTarget()->findBar(), &FindBar::findPrevious);
}

} // namespace tv
