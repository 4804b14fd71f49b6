#pragma once

#include "core/notifier.h"

#include <QString>
#include <exception>
#include <optional>

namespace tv {

// The text the default error box shows for an error that escaped a handler: the innermost
// non-empty message of a chain of nested errors, with a full stop appended unless it ends in
// a character of code U+002E or below. No text at all for tv::Abort, which cancels silently.
std::optional<QString> ErrorBoxText(std::exception_ptr error);

// Shows the error box for error through notifier (nothing for tv::Abort). Never throws: it
// runs where an exception must not travel on into Qt's event loop.
void ShowEscapedError(Notifier& notifier, std::exception_ptr error) noexcept;

} // namespace tv
