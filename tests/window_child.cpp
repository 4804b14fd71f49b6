// The real main window in a process of its own, so that the open and save tests can choose its
// locale (read once per process) or limit the size of the files it may write. Offscreen.
//
//   window_child open PATH     Ctrl+O answered with PATH; prints "message:<text>" for each
//                              message box, then "text:<hex>", the source pane's text in UTF-8
//   window_child save PATH [--file-size-limit=BYTES]
//                              the result pane set to a short text (a long one under the
//                              limit), Ctrl+S answered with PATH; prints "error:<text>" for
//                              each error box

#include "tests/scripted_dialogs.h"
#include "ui/editor_pane.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QKeySequence>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

class PrintingNotifier : public tv::Notifier {
public:
    void showMessage(const QString& text, int, int) override { print("message:", text); }
    void showError(const QString& text) override { print("error:", text); }

private:
    static void print(const char* kind, const QString& text) {
        std::printf("%s%s\n", kind, text.toUtf8().constData());
    }
};

bool limitFileSize(const char* option) {
    const char* prefix = "--file-size-limit=";
    if (std::strncmp(option, prefix, std::strlen(prefix)) != 0)
        return false;
    const rlim_t limit = rlim_t(std::atoll(option + std::strlen(prefix)));
    std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
    const rlimit rl{limit, limit};
    return setrlimit(RLIMIT_FSIZE, &rl) == 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 3)
        return 2;
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);

    QTemporaryDir folder;
    PrintingNotifier notifier;
    tvtest::ScriptedDialogs dialogs;
    tv::TfMain window(folder.filePath(QStringLiteral("Trelvane")), &notifier, &dialogs);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return 2;
    auto* source = window.findChild<tv::EditorPane*>(QStringLiteral("fsSyntaxMemo1"));
    auto* result = window.findChild<tv::EditorPane*>(QStringLiteral("fsSyntaxMemo2"));

    if (command == u"open" && argc == 3) {
        dialogs.openPath = path;
        QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_O));
        std::printf("text:%s\n", source->text().toUtf8().toHex().constData());
        return 0;
    }
    if (command == u"save" && argc == 3) {
        result->setText(QString::fromUtf8("Яx  \r\n€"));
    } else if (command == u"save" && argc == 4 && limitFileSize(argv[3])) {
        result->setText(QStringList(2000, QStringLiteral("line of text")).join(u'\n'));
    } else {
        return 2;
    }
    dialogs.savePath = path;
    QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_S));
    return 0;
}
