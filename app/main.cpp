// The main block: initialise the application, create the main window, run the message loop
// until the window is closed.

#include "ui/application.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
    tv::Application application(argc, argv);
    // The main window is a top-level window of its own, so it carries the taskbar button.
    tv::TfMain window; // builds every element, then runs FormCreate
    application.setNotifier(&window.notifier());
    window.show(); // runs FormShow, then centres the window and makes it visible
    const int result = application.exec();
    application.setNotifier(nullptr);
    return result;
}
