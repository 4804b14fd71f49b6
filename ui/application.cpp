/*
 * Starts Qt with the program's name as its only argument and catches exceptions at event delivery,
 * before they can unwind through Qt's event loop.
 */
#include "ui/application.h"

#include "ui/boxes.h"

namespace tv {
namespace detail {

ProgramNameOnly::ProgramNameOnly(char* programName) {
    static char fallbackName[] = "Trelvane";
    vector[0] = programName ? programName : fallbackName;
    vector[1] = nullptr;
}

} // namespace detail

Application::Application(int argc, char** argv)
    : ProgramNameOnly(argc > 0 ? argv[0] : nullptr), QApplication(count, vector) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Without a notifier there is no box to show, so the error goes to the log.
        if (notifier_)
            ShowEscapedError(*notifier_, std::current_exception());
        else
            qWarning("An error escaped an event handler.");
        return false;
    }
}

} // namespace tv
