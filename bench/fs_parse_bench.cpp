// The file-system tab's parse on the real window (offscreen): a click on the parse button with a
// 10 MiB script in the source pane, until the result is shown, against the expansion alone plus
// one load of the expanded text into a plain QScintilla editor. Time, and the peak memory the
// run adds above what was resident before it, in this process and in fresh processes (where no
// heap freed by an earlier run is reused).
//
//   QT_QPA_PLATFORM=offscreen fs_parse_bench [--rounds N]
//   fs_parse_bench --child ours|floor   (one run in a fresh process: prints its figures)

#include "bench/harness.h"
#include "bench/silent_notifier.h"
#include "core/env_vars.h"
#include "core/expansion.h"
#include "ui/editor_pane.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>

namespace {

using bench::Sample;
using bench::Side;
using bench::SilentNotifier;

// One run with what it leaves to the event loop; its peak memory (as peakKiB) is what it added
// above the resident memory before it.
Sample Measure(const std::function<void()>& run) {
    QCoreApplication::processEvents();
    const long before = bench::StatusKiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5"; // the peak starts again from here
    Sample s = bench::Time([&] {
        run();
        QCoreApplication::processEvents();
    });
    s.peakKiB = bench::PeakKiB() - before;
    return s;
}

QString BigScript(qsizetype bytes) {
    QStringList lines{"#language PascalScript", "", "Uses"};
    qsizetype size = 0;
    for (int i = 0; size < bytes; ++i) {
        const QString line =
            QStringLiteral("  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)Библиотека_%1.pas'; // шаг %1   ")
                .arg(i);
        size += line.toUtf8().size() + 2;
        lines << line;
    }
    return lines.join("\r\n");
}

template <class T> T* Child(tv::TfMain& window, const char* name) {
    return window.findChild<T*>(QLatin1StringView(name));
}

// The floor: what any parse that shows its result in an editor does.
void ExpandIntoPlainEditor(const QString& text, const tv::LineList* vars) {
    const QString expanded = tv::tarvBase_Main_Script_EnvVars_Prepare(text, vars);
    QsciScintilla plain;
    plain.setUtf8(true);
    plain.setText(expanded);
    plain.show();
    QCoreApplication::processEvents();
}

void InProcess(int rounds) {
    QTemporaryDir dir;
    SilentNotifier notifier;
    tv::TfMain window(dir.path() + "/Trelvane", &notifier);
    window.show();
    const QString text = BigScript(10 << 20);
    Child<tv::EditorPane>(window, "fsSyntaxMemo1")->setText(text);
    auto* button = Child<QAbstractButton>(window, "SpeedButton1");
    const auto* vars = &Child<tv::ReadOnlyMemo>(window, "Memo_EV")->lines();
    std::vector<Side> sides = {
        {"floor: the expansion + a plain editor loading it",
         [&] { return Measure([&] { ExpandIntoPlainEditor(text, vars); }); }},
        {"the parse, click to result shown", [&] { return Measure([&] { button->click(); }); }},
    };
    bench::Alternate(sides, rounds);
    bench::PrintSides(QStringLiteral("file-system parse, 10 MiB (peak: the memory a run adds)"),
                      sides, 0);
}

// One run in this fresh process; prints its seconds, processor seconds and the KiB it added.
int ChildRun(const QString& what) {
    QTemporaryDir dir;
    SilentNotifier notifier;
    const QString text = BigScript(10 << 20);
    std::function<void()> run;
    std::unique_ptr<tv::TfMain> window;
    tv::LineList vars(tv::EnvVars_Defaults());
    if (what == QLatin1String("ours")) {
        window = std::make_unique<tv::TfMain>(dir.path() + "/Trelvane", &notifier);
        window->show();
        Child<tv::EditorPane>(*window, "fsSyntaxMemo1")->setText(text);
        auto* button = Child<QAbstractButton>(*window, "SpeedButton1");
        run = [button] { button->click(); };
    } else {
        tv::EnvVars_Init(vars, dir.path() + "/Trelvane");
        run = [&text, &vars] { ExpandIntoPlainEditor(text, &vars); };
    }
    const Sample s = Measure(run);
    std::printf("%f %f %ld\n", s.wall, s.cpu, s.peakKiB);
    return 0;
}

void FreshProcesses(int rounds) {
    const auto side = [](const char* label, const char* what) {
        return Side{QLatin1String(label), [what] {
                        QProcess child;
                        child.start(QCoreApplication::applicationFilePath(), {"--child", what});
                        child.waitForFinished(-1);
                        const QList<QByteArray> figures =
                            child.readAllStandardOutput().trimmed().split(' ');
                        return Sample{figures.value(0).toDouble(), figures.value(1).toDouble(),
                                      figures.value(2).toLong()};
                    }};
    };
    std::vector<Side> sides = {side("floor: the expansion + a plain editor", "floor"),
                               side("the parse", "ours")};
    bench::Alternate(sides, rounds);
    bench::PrintSides(QStringLiteral("the same, each run in a fresh process"), sides, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return ChildRun(QString::fromLatin1(argv[2]));
    const bench::Options options = bench::ParseOptions(argc, argv);
    const int rounds = options.rounds > 0 ? options.rounds : 5;
    InProcess(rounds);
    FreshProcesses(rounds);
    return 0;
}
