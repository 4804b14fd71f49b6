#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace tv {

// The text shown for an error that escaped a handler (the window's default error box, the
// command line's error line): the innermost non-empty message of a chain of nested errors, with
// a full stop appended unless it ends in a character of code U+002E or below. No text at all
// for tv::Abort, which cancels silently.
std::optional<QString> ErrorBoxText(std::exception_ptr error);
// The same for a terminal: an error's detail (Error::detail) in place of its message.
std::optional<QString> ErrorLineText(std::exception_ptr error);

} // namespace tv
