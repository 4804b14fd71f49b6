// A start-up probe. Built with PROBE_MAIN_WINDOW it takes the main block's steps (application,
// main window, show); built without, it shows an empty window of the same size. Once the
// window is exposed and the events queued by then have run, it prints the wall-clock time
// in nanoseconds (CLOCK_REALTIME, so the launching script can subtract its own start) and exits.

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <ctime>

#ifdef PROBE_MAIN_WINDOW
#include "ui/application.h"
#include "ui/main_window.h"
#else
#include <QWidget>
#endif

namespace {

class IdleAfterExpose : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(watched);
        if (!done_ && event->type() == QEvent::Expose && window) {
            done_ = true;
            QTimer::singleShot(0, [] {
                timespec now{};
                clock_gettime(CLOCK_REALTIME, &now);
                std::printf("%lld\n",
                            static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool done_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
#ifdef PROBE_MAIN_WINDOW
    tv::Application application(argc, argv);
    tv::TfMain window;
    application.setNotifier(&window.notifier());
#else
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1075, 606);
#endif
    window.show(); // creates the native window; its expose event comes from the event loop
    IdleAfterExpose probe;
    window.windowHandle()->installEventFilter(&probe);
    return application.exec();
}
