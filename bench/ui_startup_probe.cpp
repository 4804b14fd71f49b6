// A start-up probe. Built with PROBE_MAIN_WINDOW it takes the main block's steps (application,
// main window, show); with PROBE_ONE_EDITOR it shows a window of the same size holding one plain
// QScintilla editor with its Pascal lexer and the sample script; built with neither, it shows an
// empty window of the same size. Once the
// window is exposed and the events queued by then have run, it prints the wall-clock time
// in nanoseconds (CLOCK_REALTIME, so the launching script can subtract its own start) and exits.
// Given --stay it stays open instead, as the program does, for ui_startup_idle to watch from
// outside.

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
#ifdef PROBE_ONE_EDITOR
#include "ui/sample_script.h"
#include <QVBoxLayout>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qsciscintilla.h>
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
#ifdef PROBE_ONE_EDITOR
    auto* editor = new QsciScintilla;
    editor->setLexer(new QsciLexerPascal(editor));
    editor->setText(tv::SampleScript().join(u'\n'));
    (new QVBoxLayout(&window))->addWidget(editor);
#endif
#endif
    window.show(); // creates the native window; its expose event comes from the event loop
    IdleAfterExpose probe;
    if (!QCoreApplication::arguments().contains(QStringLiteral("--stay")))
        window.windowHandle()->installEventFilter(&probe);
    return application.exec();
}
