/*
 * Turns key presses into button clicks: one window-wide shortcut searches the list that add()
 * fills, and each added source editor gets a shortcut tied to its own button.
 */
#include "ui/parse_keys.h"

#include "ui/editor_pane.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QTabWidget>
#include <Qsci/qsciscintilla.h>

namespace tv {
namespace {

QShortcut* makeKey(const QKeySequence& key, QWidget* where, Qt::ShortcutContext context) {
    auto* shortcut = new QShortcut(key, where);
    shortcut->setContext(context);
    shortcut->setAutoRepeat(false);
    return shortcut;
}

} // namespace

ParseKeys::ParseKeys(QWidget* window, const QTabWidget* pages) : QObject(window) {
    connect(makeKey(QKeySequence(Qt::Key_F9), window, Qt::WindowShortcut), &QShortcut::activated,
            this, [this, pages] {
                // The list is searched at each press, so pages added later are found; without an
                // entry for the current page nothing happens.
                for (const ParseTrigger& trigger : triggers_)
                    if (trigger.page == pages->currentWidget())
                        trigger.button->click();
            });
}

void ParseKeys::add(const ParseTrigger& trigger) {
    triggers_.push_back(trigger);
    QAbstractButton* button = trigger.button;
    // The button is the connection's context, so destroying it ends the connection before the
    // captured pointer could dangle.
    connect(makeKey(QKeySequence(Qt::CTRL | Qt::Key_Return), trigger.source->editor(),
                    Qt::WidgetShortcut),
            &QShortcut::activated, button, [button] { button->click(); });
}

} // namespace tv
