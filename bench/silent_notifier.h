#pragma once

// The notifier the benchmarks give the window and the store: nothing waits for a person, and
// any message still shows on standard error, since a benchmark that met one measured something
// else than it says.

#include "core/notifier.h"

#include <cstdio>

namespace bench {

struct SilentNotifier : tv::Notifier {
    void showMessage(const QString& text, int, int) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void showError(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

} // namespace bench
