#include "ui/focus_keys.h"

#include <QKeyEvent>
#include <QWidget>

namespace tv {
namespace {

bool takesTabFocus(const QWidget* widget) {
    return (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() &&
           widget->isEnabled() && !widget->focusProxy();
}

// The next (or previous) shown element of the window's focus order that Tab would stop at,
// round the window; the element keeps the focus when there is none.
void focusNextShown(QWidget* element, bool forward) {
    const QWidget* window = element->window();
    for (QWidget* next = element;;) {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (next == element)
            return;
        if (next->window() == window && takesTabFocus(next)) {
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

class CtrlTabFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || !(key->modifiers() & Qt::ControlModifier))
            return false;
        focusNextShown(static_cast<QWidget*>(watched),
                       key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
};

} // namespace

void PassFocusOnCtrlTab(QWidget* element) {
    element->installEventFilter(new CtrlTabFilter(element));
}

} // namespace tv
