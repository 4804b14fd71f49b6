#pragma once

#include "core/notifier.h"

#include <QApplication>

namespace tv {

// The application object. Every handler already runs inside RunHandler; notify() is only the
// last net for an exception that escapes anywhere else, so none crosses the event loop.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);

    // Where an error caught by the last net is shown; none means it is only logged.
    void setNotifier(Notifier* notifier) { notifier_ = notifier; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Notifier* notifier_ = nullptr;
};

} // namespace tv
