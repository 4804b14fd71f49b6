// The main block: initialise the application, create the main window, run the message loop
// until the window is closed.

#include "core/exe_path.h"
#include "ui/app_title.h"
#include "ui/application.h"
#include "ui/boxes.h"
#include "ui/main_window.h"

int main(int argc, char* argv[]) {
    tv::Application application(argc, argv);
    const QByteArray exePath = tv::ExeFilePathBytes();
    // A folder name with no faithful text form would send every path astray: refuse it before
    // anything is opened, created or written.
    if (const auto problem = tv::ProgramFolderEncodingError(exePath)) {
        tv::DialogNotifier(nullptr, tv::ApplicationTitle(QString::fromUtf8(exePath)))
            .showError(*problem);
        return 1;
    }
    // The main window is a top-level window of its own, so it carries the taskbar button.
    tv::TfMain window(QString::fromUtf8(exePath)); // builds every element, then runs FormCreate
    application.setNotifier(&window.notifier());
    window.show(); // runs FormShow, then centres the window and makes it visible
    const int result = application.exec();
    application.setNotifier(nullptr);
    return result;
}
