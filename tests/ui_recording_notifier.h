#pragma once

#include "core/notifier.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace tvtest {

// Records what the window would show in its message and error boxes.
class RecordingNotifier : public tv::Notifier {
public:
    // Every message box of the window is centred: placed at -1, -1.
    void showMessage(const QString& text, int x, int y) override {
        EXPECT_EQ(x, -1);
        EXPECT_EQ(y, -1);
        messages << text;
    }
    void showError(const QString& text) override { errors << text; }

    QStringList messages;
    QStringList errors;
};

} // namespace tvtest
