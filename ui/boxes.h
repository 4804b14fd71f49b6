#pragma once

// What the user is shown when something is said or goes wrong: the message box, the default
// error box and its text, and RunHandler, which turns an error that escapes a handler into
// that box. Also where a window or box goes on the screen.

#include "core/error_text.h" // ErrorBoxText, the text of the default error box
#include "core/notifier.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <utility>

class QScreen;

namespace tv {

// Shows the error box for error through notifier (nothing for tv::Abort). Never throws: it
// runs where an exception must not travel on into Qt's event loop.
void ShowEscapedError(Notifier& notifier, std::exception_ptr error) noexcept;

// Runs one entry point from Qt into the system's code (a slot, an event handler). What escapes
// it ends the handler there and goes to the default error box: an exception must never cross
// Qt's event loop.
template <class Handler> void RunHandler(Notifier& notifier, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ShowEscapedError(notifier, std::current_exception());
    }
}

// The real message box and default error box: modal, owned by the main window, one OK
// button, the application title as caption. The message box has no icon; the error box has
// the critical one.
class DialogNotifier : public Notifier {
public:
    DialogNotifier(QWidget* owner, QString title);

    void showMessage(const QString& text, int x = -1, int y = -1) override;
    void showError(const QString& text) override;

private:
    QPointer<QWidget> owner_;
    QString title_;
};

// Moves a top-level window, frame included, to the middle of the work area of screen, never
// left of or above the area's corner. Nothing without a screen.
void CentreOnScreen(QWidget& window, const QScreen* screen);

} // namespace tv
