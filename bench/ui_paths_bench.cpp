// What a user waits for on the real window, each figure beside its floor measured in the same
// run:
//   - the file-system tab's parse of a 10 MiB script, click to result shown, against the
//     expansion alone plus one load of the same text into a plain QScintilla editor; peak
//     memory added beside what that plain load adds, in process and in fresh processes;
//   - the database tab's parse of a uses section of 10,000 entries against the resolution
//     through the library keys and the expansion alone (no window), the same files written
//     plainly and one syncfs, on the same store (medians with their spread, alternating runs);
//   - switching to the database tab (first script shown) and back on a store of 10,000 rows,
//     against the keyed sort alone: one narrow pass over the keys and their sort.
// Every figure is a median of alternating runs of it and its floor, with its spread.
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
#include "store/sorted_keys.h"

#include "ui/editor_pane.h"
#include "ui/main_window.h"
#include <sqlite3.h>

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

// One run; memory is the peak added above what was resident before it.
Measure measure(const std::function<void()>& run) {
    QCoreApplication::processEvents();
    const double before = statusMiB("VmRSS:");
    resetPeak();
    const auto t0 = Clock::now();
    run();
    QCoreApplication::processEvents();
    return {std::chrono::duration<double>(Clock::now() - t0).count(), statusMiB("VmHWM:") - before};
}

struct Runs {
    std::vector<double> seconds;
    std::vector<double> addedMiB;
};

// ours and floor, `rounds` times each, alternating (which goes first alternates too); prepare
// runs before every run, unmeasured.
std::pair<Runs, Runs> alternate(
    int rounds, const std::function<void()>& ours, const std::function<void()>& floor,
    const std::function<void()>& prepare = [] {}) {
    std::pair<Runs, Runs> runs;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursTurn = (round + turn) % 2 == 0;
            prepare();
            const Measure m = measure(oursTurn ? ours : floor);
            Runs& into = oursTurn ? runs.first : runs.second;
            into.seconds.push_back(m.seconds);
            into.addedMiB.push_back(m.addedMiB);
        }
    }
    return runs;
}

// Medians with their spread, the floor first, and the ratio of the medians.
void report(const QString& what, const QString& floorWhat, const std::pair<Runs, Runs>& runs,
            bool memory, const char* target) {
    const auto line = [](const QString& label, const bench::Spread& s, double scale,
                         const char* unit) {
        std::printf("  %-68s %s %s\n", qPrintable(label),
                    qPrintable(bench::SpreadText(s, scale, 1)), unit);
    };
    const int rounds = int(runs.first.seconds.size());
    std::printf("%s: median [lowest-highest] of %d alternating runs\n", qPrintable(what), rounds);
    const bench::Spread fs = bench::SpreadOf(runs.second.seconds);
    const bench::Spread os = bench::SpreadOf(runs.first.seconds);
    line("floor: " + floorWhat, fs, 1e3, "ms");
    line("ours", os, 1e3, "ms");
    std::printf("  ratio of medians %.2f (target %s)\n", os.median / fs.median, target);
    if (!memory)
        return;
    const bench::Spread fm = bench::SpreadOf(runs.second.addedMiB);
    const bench::Spread om = bench::SpreadOf(runs.first.addedMiB);
    line("peak memory added, floor", fm, 1, "MiB");
    line("peak memory added, ours", om, 1, "MiB");
    std::printf("  ratio of medians %.2f\n", om.median / fm.median);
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

    const auto ours = [&] { button->click(); };
    const auto floor = [&] {
        const QString expanded = tv::tarvBase_Main_Script_EnvVars_Prepare(text, vars);
        QsciScintilla plain;
        plain.setUtf8(true);
        plain.setText(expanded);
        plain.show();
        QCoreApplication::processEvents();
    };
    report("file-system parse, 10 MiB, click to result shown",
           "the expansion + a plain editor loading the result", alternate(5, ours, floor), true,
           "<= 1.5");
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
    std::printf("%.1f\n", measure(run).addedMiB);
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
    const bench::Spread o = bench::SpreadOf(ours), f = bench::SpreadOf(floor);
    std::printf("  peak memory added, fresh processes, median [lowest-highest] of %d each: ours "
                "%s MiB, floor %s MiB, ratio of medians %.2f\n",
                runs, qPrintable(bench::SpreadText(o, 1, 1)),
                qPrintable(bench::SpreadText(f, 1, 1)), o.median / f.median);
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
    report(QStringLiteral("database parse, %1 uses entries, click to result shown").arg(entries),
           "the walk through the library keys + plain writes + one syncfs",
           alternate(
               rounds, [&] { button->click(); }, floorRun,
               [&] {
                   // Both write new files, with nothing of the last run left to write back.
                   QDir(folder + "FS/lib").removeRecursively();
                   QDir().mkpath(folder + "FS/lib");
                   ::sync();
               }),
           false, "<= 1.5");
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
    const QByteArray path = (folder + "Trelvane.db").toUtf8();
    // The floor: what the switch cannot do without, the list's order from the keys.
    const auto keyedSort = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        const auto table = tv::store::FindRowidTable(db, "fs_scripts");
        const auto keys = tv::store::SortedRowids(db, *table, "npp");
        if (!keys || keys->size() != size_t(rows))
            std::exit(1);
        sqlite3_close(db);
    };
    report(QStringLiteral("switch to the database tab and back, %1 rows").arg(rows),
           "the keyed sort alone (one narrow pass, the keys sorted)",
           alternate(
               7,
               [&] {
                   tabs->setCurrentIndex(0);
                   tabs->setCurrentIndex(1);
               },
               keyedSort),
           false, "none set");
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
