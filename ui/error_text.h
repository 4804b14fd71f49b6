#pragma once

#include "core/error_text.h"
#include "core/notifier.h"

#include <exception>

namespace tv {

// Shows the error box for error through notifier (nothing for tv::Abort), with the text of
// ErrorBoxText. Never throws: it runs where an exception must not travel on into Qt's event
// loop.
void ShowEscapedError(Notifier& notifier, std::exception_ptr error) noexcept;

} // namespace tv
