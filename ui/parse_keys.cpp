#include "ui/parse_keys.h"

#include "ui/editor_pane.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QTabWidget>
#include <Qsci/qsciscintilla.h>
#include <vector>

namespace tv {
namespace {

QShortcut* makeKey(const QKeySequence& key, QWidget* where, Qt::ShortcutContext context) {
    auto* shortcut = new QShortcut(key, where);
    shortcut->setContext(context);
    shortcut->setAutoRepeat(false);
    return shortcut;
}

} // namespace

void AddParseKeys(QWidget* window, const QTabWidget* pages,
                  std::initializer_list<ParseTrigger> triggers) {
    const std::vector<ParseTrigger> all(triggers);
    QObject::connect(makeKey(QKeySequence(Qt::Key_F9), window, Qt::WindowShortcut),
                     &QShortcut::activated, window, [pages, all] {
                         for (const ParseTrigger& trigger : all)
                             if (trigger.page == pages->currentWidget())
                                 trigger.button->click();
                     });
    for (const ParseTrigger& trigger : all) {
        QAbstractButton* button = trigger.button;
        QObject::connect(makeKey(QKeySequence(Qt::CTRL | Qt::Key_Return), trigger.source->editor(),
                                 Qt::WidgetShortcut),
                         &QShortcut::activated, button, [button] { button->click(); });
    }
}

} // namespace tv
