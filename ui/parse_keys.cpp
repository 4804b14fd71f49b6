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
                  std::initializer_list<ParsePage> parsePages) {
    const std::vector<ParsePage> all(parsePages);
    QObject::connect(makeKey(QKeySequence(Qt::Key_F9), window, Qt::WindowShortcut),
                     &QShortcut::activated, window, [pages, all] {
                         for (const ParsePage& parsePage : all)
                             if (parsePage.page == pages->currentWidget())
                                 parsePage.button->click();
                     });
    for (const ParsePage& parsePage : all) {
        QAbstractButton* button = parsePage.button;
        QObject::connect(makeKey(QKeySequence(Qt::CTRL | Qt::Key_Return),
                                 parsePage.source->editor(), Qt::WidgetShortcut),
                         &QShortcut::activated, button, [button] { button->click(); });
    }
}

} // namespace tv
