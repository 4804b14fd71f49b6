/*
 * Turns an escaped exception into an error box, or into a log warning when that fails too.
 */
#include "ui/error_text.h"

#include <QtGlobal>

namespace tv {

void ShowEscapedError(Notifier& notifier, std::exception_ptr error) noexcept {
    try {
        if (const std::optional<QString> text = ErrorBoxText(error))
            notifier.showError(*text);
    } catch (...) {
        qWarning("An error box could not be shown.");
    }
}

} // namespace tv
