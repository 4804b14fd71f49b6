#pragma once

#include "core/notifier.h"

#include <QStringList>

namespace tvtest {

// Records what the window would show in its message and error boxes.
class RecordingNotifier : public tv::Notifier {
public:
    void showMessage(const QString& text, int, int) override { messages << text; }
    void showError(const QString& text) override { errors << text; }

    QStringList messages;
    QStringList errors;
};

} // namespace tvtest
