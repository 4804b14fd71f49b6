#pragma once

#include "core/notifier.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace tvtest {

// Records what the system would show in its message and error boxes.
class RecordingNotifier : public tv::Notifier {
public:
    // Every message box of the system is centred: placed at -1, -1.
    void showMessage(const QString& text, int x, int y) override {
        EXPECT_EQ(x, -1);
        EXPECT_EQ(y, -1);
        messages << text;
        if (onMessage)
            onMessage();
    }
    void showError(const QString& text) override { errors << text; }

    QStringList messages;
    QStringList errors;
    std::function<void()> onMessage; // runs while the message is "on screen"
};

} // namespace tvtest
