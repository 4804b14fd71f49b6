// What a user waits for on the real window, each figure beside its floor measured in the same
// run:
//   - the file-system tab's parse of a 10 MiB script, click to result shown, against the
//     expansion alone plus one load of the same text into a plain QScintilla editor; peak
//     memory added beside what that plain load adds, in process and in fresh processes;
//   - the database tab's parse of a uses section of 10,000 entries against the resolution
//     through the library keys and the expansion alone (no window), the same files written
//     plainly and one syncfs, on the same store (medians with their spread, alternating runs);
//   - switching to the database tab (first script shown) on a store of 10,000 rows.
// Run offscreen: QT_QPA_PLATFORM=offscreen bin/ui_paths_bench [--database]  (--database: the
// database parse alone)

#include "bench/bench_store.h"
#include "bench/peak_probe.h"
#include "bench/spread.h"
#include "core/env_vars.h"
#include "core/expansion.h"
#include "core/mnemo.h"
#include "core/save_encoding.h"
#include "store/script_store.h"
#include "ui/editor_pane.h"
#include "ui/main_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct SilentNotifier : tv::Notifier {
    void showMessage(const QString& text, int, int) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void showError(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

double statusMiB(const char* field) {
    return double(bench::StatusKiB(field)) / 1024.0;
}
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Measure {
    double seconds = 0;
    double addedMiB = 0;
};

// Best of `runs`; memory is the peak added above what was resident before the run.
Measure measure(int runs, const std::function<void()>& run) {
    Measure best{1e9, 1e9};
    for (int i = 0; i < runs; ++i) {
        QCoreApplication::processEvents();
        const double before = statusMiB("VmRSS:");
        resetPeak();
        const auto t0 = Clock::now();
        run();
        QCoreApplication::processEvents();
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        best.seconds = std::min(best.seconds, seconds);
        best.addedMiB = std::min(best.addedMiB, statusMiB("VmHWM:") - before);
    }
    return best;
}

void report(const char* what, const Measure& ours, const Measure& floor, bool memory) {
    std::printf("%-44s %9.1f ms  floor %9.1f ms  ratio %.2f\n", what, ours.seconds * 1e3,
                floor.seconds * 1e3, ours.seconds / floor.seconds);
    if (memory)
        std::printf("%-44s %9.1f MiB floor %9.1f MiB ratio %.2f\n", "  peak memory added",
                    ours.addedMiB, floor.addedMiB, ours.addedMiB / floor.addedMiB);
}

QString bigScript(qsizetype bytes) {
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

QString mnemoOf(int i) {
    return QStringLiteral("Lib_%1").arg(i, 5, 10, QChar(u'0'));
}

QString usesSection(int entries) {
    QStringList lines{"#language PascalScript", "", "uses"};
    for (int i = 0; i < entries; ++i)
        lines << "  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${" + mnemoOf(i) + "}'" +
                     (i + 1 == entries ? ";" : ",");
    lines << "begin"
          << "end.";
    return lines.join("\r\n");
}

template <class T> T* child(tv::TfMain& window, const char* name) {
    return window.findChild<T*>(QLatin1StringView(name));
}

void fileSystemParse() {
    QTemporaryDir dir;
    SilentNotifier notifier;
    tv::TfMain window(dir.path() + "/Trelvane", &notifier);
    window.show();
    const QString text = bigScript(10 << 20);
    child<tv::EditorPane>(window, "fsSyntaxMemo1")->setText(text);
    auto* button = child<QAbstractButton>(window, "SpeedButton1");
    auto* vars = &child<tv::ReadOnlyMemo>(window, "Memo_EV")->lines();

    const Measure ours = measure(3, [&] { button->click(); });
    const Measure floor = measure(3, [&] {
        const QString expanded = tv::tarvBase_Main_Script_EnvVars_Prepare(text, vars);
        QsciScintilla plain;
        plain.setUtf8(true);
        plain.setText(expanded);
        plain.show();
        QCoreApplication::processEvents();
    });
    report("file-system parse, 10 MiB", ours, floor, true);
}

// One run in a fresh process, so no heap freed by an earlier run is reused: prints the peak
// memory the run added, in MiB. "ours" clicks the parse button of a shown window whose source
// pane holds the script; "floor" expands the script and loads it into a plain editor.
int fileSystemParseChild(const QString& what) {
    QTemporaryDir dir;
    SilentNotifier notifier;
    const QString text = bigScript(10 << 20);
    std::function<void()> run;
    std::unique_ptr<tv::TfMain> window;
    tv::LineList vars(tv::EnvVars_Defaults());
    if (what == "ours") {
        window = std::make_unique<tv::TfMain>(dir.path() + "/Trelvane", &notifier);
        window->show();
        child<tv::EditorPane>(*window, "fsSyntaxMemo1")->setText(text);
        auto* button = child<QAbstractButton>(*window, "SpeedButton1");
        run = [button] { button->click(); };
    } else {
        tv::EnvVars_Init(vars, dir.path() + "/Trelvane");
        run = [&text, &vars] {
            const QString expanded = tv::tarvBase_Main_Script_EnvVars_Prepare(text, &vars);
            QsciScintilla plain;
            plain.setUtf8(true);
            plain.setText(expanded);
            plain.show();
            QCoreApplication::processEvents();
        };
    }
    const Measure m = measure(1, run);
    std::printf("%.1f\n", m.addedMiB);
    return 0;
}

double childMiB(const char* what) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--fs-child", what});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toDouble();
}

void fileSystemParseFreshProcesses(int runs) {
    std::vector<double> ours, floor;
    for (int i = 0; i < runs; ++i) {
        ours.push_back(childMiB("ours"));
        floor.push_back(childMiB("floor"));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(floor.begin(), floor.end());
    const double a = ours[ours.size() / 2], b = floor[floor.size() / 2];
    std::printf("%-44s %9.1f MiB floor %9.1f MiB ratio %.2f (median of %d fresh processes each)\n",
                "  peak memory added, fresh processes", a, b, a / b, runs);
}

// The resolution's floor: the walk answered from the library keys (a read transaction holds
// them, as a visit of the list does) and each file written plainly, then one flush.
class PlainWrites : public tv::LibrarySource {
public:
    explicit PlainWrites(tv::store::ScriptStore& store) : store_(store) {}
    QString loadLibrary(const QString& sMnemo) override { return store_.loadLibrary(sMnemo); }
    std::optional<tv::SavedFile> saveLibrary(const QString& path,
                                             const tv::LineList& lines) override {
        const QByteArray bytes = tv::SaveEncoding::system().encode(lines.text());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            std::exit(1);
        return tv::SavedFile{bytes.size(), false};
    }

private:
    tv::store::ScriptStore& store_;
};

void syncFolder(const QString& folder) {
    const int fd = ::open(folder.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::syncfs(fd);
    ::close(fd);
}

void databaseParse(int entries, int rounds) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    bench::BuildStore(folder + "Trelvane.db", entries + 1, [&](int i) {
        if (i == entries)
            return tvtest::ScriptRow{-1, "Main", 0, usesSection(entries)};
        return tvtest::ScriptRow{i, mnemoOf(i), 1, "unit " + mnemoOf(i) + ";\r\nend."};
    });
    SilentNotifier notifier;

    const auto floorRun = [&] {
        tv::LineList vars(tv::EnvVars_Defaults());
        tv::EnvVars_Init(vars, folder + "Trelvane");
        tv::store::ScriptStore store(&notifier);
        const tv::store::ScriptStore::Reading reading(store);
        PlainWrites source(store);
        tv::LineList text;
        text.setText(usesSection(entries));
        tv::tarvBase_Main_Script_Mnemo_Prepare(&source, &text, &vars);
        tv::tarvBase_Main_Script_EnvVars_Prepare(&text, &vars);
        syncFolder(folder);
    };

    tv::TfMain window(folder + "Trelvane", &notifier);
    window.show();
    child<QTabWidget>(window, "pcMain")->setCurrentIndex(1);
    QCoreApplication::processEvents();
    auto* button = child<QAbstractButton>(window, "sbFS_Parsing_from_DB");
    std::vector<double> ours, floor;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // Both write new files, with nothing of the last run left to write back.
            QDir(folder + "FS/lib").removeRecursively();
            QDir().mkpath(folder + "FS/lib");
            ::sync();
            const bool oursTurn = (round + turn) % 2 == 0;
            const Measure m = measure(1, [&] {
                if (oursTurn)
                    button->click();
                else
                    floorRun();
            });
            (oursTurn ? ours : floor).push_back(m.seconds);
        }
    }
    const bench::Spread o = bench::SpreadOf(ours), f = bench::SpreadOf(floor);
    std::printf("database parse, %d uses entries, ms: median [lowest-highest] of %d alternating "
                "runs\n",
                entries, rounds);
    std::printf("  floor: the walk through the library keys + plain writes + one syncfs  %s\n",
                qPrintable(bench::SpreadText(f, 1e3, 1)));
    std::printf("  the window's parse, click to result shown                         %s\n",
                qPrintable(bench::SpreadText(o, 1e3, 1)));
    std::printf("  ratio of medians %.2f (target <= 1.5)\n", o.median / f.median);
}

void tabSwitch(int rows) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    bench::BuildStore(folder + "Trelvane.db", rows, [rows](int i) {
        QString text;
        for (int k = 0; k < 20 + i % 180; ++k)
            text += QStringLiteral("  Текст.Add('строка %1 скрипта');\r\n").arg(k);
        return tvtest::ScriptRow{(i * 7919) % rows, mnemoOf(i), i % 20 == 0 ? 1 : 0, text};
    });
    SilentNotifier notifier;
    tv::TfMain window(folder + "Trelvane", &notifier);
    window.show();
    auto* tabs = child<QTabWidget>(window, "pcMain");
    const Measure ours = measure(3, [&] {
        tabs->setCurrentIndex(0);
        tabs->setCurrentIndex(1);
    });
    std::printf("%-44s %9.1f ms\n",
                qPrintable(QStringLiteral("tab switch and back, %1 rows").arg(rows)),
                ours.seconds * 1e3);
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--fs-child") == 0)
        return fileSystemParseChild(QString::fromLatin1(argv[2]));
    const bool databaseOnly = argc == 2 && qstrcmp(argv[1], "--database") == 0;
    if (!databaseOnly) {
        fileSystemParse();
        fileSystemParseFreshProcesses(5);
    }
    databaseParse(1000, 7);
    databaseParse(10000, 7);
    if (!databaseOnly)
        tabSwitch(10000);
    return 0;
}
