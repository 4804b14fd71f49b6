// Writes pictures of the main window into the folder given as the argument: files_tab.png
// after a press of the parse button with the sample script, and db_tab.png. The program's
// folder is a fresh temporary folder.

#include "ui/main_window.h"
#include "ui/page_control.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cstdio>

namespace {

// Lets the window finish drawing, timers included (the editors widen their scroll range on one).
void settle() {
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget& window, const QString& path) {
    settle();
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_screenshots <folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/trelvane-XXXXXX"));
    tv::TfMain window(folder.path() + QStringLiteral("/Trelvane"));
    window.show();
    settle();

    window.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
    if (!save(window, out.filePath(QStringLiteral("files_tab.png"))))
        return 1;
    auto* pages = window.findChild<tv::PageControl*>(QStringLiteral("pcMain"));
    pages->selectPage(window.findChild<QWidget*>(QStringLiteral("tsDB")));
    return save(window, out.filePath(QStringLiteral("db_tab.png"))) ? 0 : 1;
}
