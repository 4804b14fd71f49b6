#pragma once

#include "core/notifier.h"
#include "ui/error_text.h"

#include <utility>

namespace tv {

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

} // namespace tv
