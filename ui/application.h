#pragma once

#include "core/notifier.h"

#include <QApplication>

namespace tv {

namespace detail {
// Qt keeps a reference to the argument count and the vector for the application's life, so
// they live in a base that is built before QApplication.
struct ProgramNameOnly {
    explicit ProgramNameOnly(char* programName);
    int count = 1;
    char* vector[2];
};
} // namespace detail

// The application object. Qt is given the program's name alone: the program takes no
// command-line arguments, so no option of Qt's own (-style, -reverse, -qwindowtitle,
// -platform ...) can change the window.
//
// Every handler already runs inside RunHandler; notify() is only the last net for an
// exception that escapes anywhere else, so none crosses the event loop.
class Application : private detail::ProgramNameOnly, public QApplication {
public:
    // Of argv only argv[0] is used.
    Application(int argc, char** argv);

    // Where an error caught by the last net is shown; none means it is only logged.
    void setNotifier(Notifier* notifier) { notifier_ = notifier; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    Notifier* notifier_ = nullptr;
};

} // namespace tv
