#include "ui/application.h"

#include "ui/boxes.h"

namespace tv {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (notifier_)
            ShowEscapedError(*notifier_, std::current_exception());
        else
            qWarning("An error escaped an event handler.");
        return false;
    }
}

} // namespace tv
