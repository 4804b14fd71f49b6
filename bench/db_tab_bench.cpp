// Opening the database tab, on the realistic stores, each figure beside its floors in the same
// run, medians of alternating rounds with their spread:
//
// - the window (offscreen), from the click on the tab until the event loop is about to wait, at
//   100,000 rows (--million adds 1,000,000) less the same at 1,000 rows, against the list's
//   statement with LIMIT 50 run with the engine's default settings; each round on a new window,
//   as a user's first visit is; and what the opening at 1,000 rows is made of (a second visit,
//   the switch back, the store's part alone);
// - the store's share (connect, open the list, read the shown script) at 10,000 and 100,000 rows
//   (and 1,000,000), against the same at 1,000 rows and every floor the engine offers for it
//   (the list's statement, LIMIT 50, also with the engine's defaults, a narrow scan and 50 rows
//   by id, the program's own sort of the keys, a sort of the keys, one narrow scan, also with the
//   default cache, an index on a copy of the keys, one read of the file), with each one's peak
//   memory and the engine's temporary files, from a process of its own per measurement;
// - leaving the tab, against leaving it at 1,000 rows;
// - opening a store whose first 50 rows hold 64 MiB scripts against the same with short ones.
//
//   QT_QPA_PLATFORM=offscreen db_tab_bench [window|store|big]... [--million] [--dir DIR]
//                                          [--rounds N] [--big-mib N] [--visits N]
//       (--dir: the stores are made there and kept; --visits: only N visits of the tab on one
//        window at 1,000 rows, for a profiler)
//   db_tab_bench --probe WHAT STORE   (a child: one measurement, its peak memory)

#include "bench/db_tab_store.h"
#include "bench/engine_floors.h"
#include "bench/harness.h"
#include "bench/realistic_store.h"
#include "bench/silent_notifier.h"
#include "bench/store_at.h"
#include "ui/main_window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using bench::Sample;
using bench::Side;
using bench::SilentNotifier;

// Runs the event loop until it is about to wait for an event: nothing posted, no timer due.
void UntilIdle() {
    QEventLoop loop;
    const QMetaObject::Connection idle =
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(idle);
}

// A press and release of the left button on the middle of the tab, as a user's click.
void ClickTab(QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    const QPointF at = bar->tabRect(index).center();
    const QPointF global = bar->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
}

// From the click on tab `index` of a new window on the store in `folder` until idle, after the
// clicks on `before` (each until idle, untimed).
Sample ClickToIdle(const QString& folder, int index, const std::vector<int>& before = {}) {
    SilentNotifier notifier;
    tv::TfMain window(folder + "/Trelvane", &notifier);
    window.show();
    UntilIdle();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    for (int tab : before) {
        ClickTab(tabs, tab);
        UntilIdle();
    }
    const Sample s = bench::Time([&] {
        ClickTab(tabs, index);
        UntilIdle();
    });
    if (tabs->currentIndex() != index) {
        std::fprintf(stderr, "the tab did not open\n");
        std::exit(2);
    }
    return s;
}

// One window, `visits` visits of the database tab and back, for a profiler to watch.
void Visits(const QString& folder, int visits) {
    SilentNotifier notifier;
    tv::TfMain window(folder + "/Trelvane", &notifier);
    window.show();
    UntilIdle();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    for (int i = 0; i < visits; ++i) {
        for (int tab : {1, 0}) {
            ClickTab(tabs, tab);
            UntilIdle();
        }
    }
}

// A program folder whose Trelvane.db is the realistic store of `rows` rows.
QString ProgramFolder(const QString& stores, const QString& scratch, int rows) {
    const QString folder = scratch + QStringLiteral("/rows%1").arg(rows);
    QDir().mkpath(folder);
    const QString db = folder + "/Trelvane.db";
    if (!QFile::exists(db))
        QFile::link(bench::RealisticStoreIn(stores, {rows}).path, db);
    bench::SequentialRead(db); // in the page cache for every run alike
    return folder;
}

double Median(const Side& side) {
    std::vector<double> walls;
    for (const Sample& s : side.samples)
        walls.push_back(s.wall);
    return bench::SpreadOf(walls).median;
}

void Opening(const QString& small, const QString& large, int rows, int rounds) {
    std::vector<Side> sides = {
        {"floor: LIMIT 50, the engine's default settings",
         [&] {
             return bench::RawRows(large + "/Trelvane.db", bench::PartStatementLimit50, 50, true);
         }},
        {"the tab opened, click to idle", [&] { return ClickToIdle(large, 1); }},
        {"the same on 1,000 rows", [&] { return ClickToIdle(small, 1); }},
    };
    bench::Alternate(sides, rounds);
    std::vector<double> ratios; // each round's own
    for (std::size_t k = 0; k < sides[0].samples.size(); ++k)
        ratios.push_back((sides[1].samples[k].wall - sides[2].samples[k].wall) /
                         sides[0].samples[k].wall);
    bench::PrintSides(QStringLiteral("the database tab, %1 rows").arg(rows), sides, 0);
    std::printf("  (this size - 1,000 rows) / floor: %.2f from the medians, %s by round "
                "(target <= 1.0)\n",
                (Median(sides[1]) - Median(sides[2])) / Median(sides[0]),
                qPrintable(bench::SpreadText(bench::SpreadOf(ratios))));
}

// What the opening at 1,000 rows is made of.
void FixedCost(const QString& small, int rounds) {
    const QString db = small + "/Trelvane.db";
    std::vector<Side> sides = {
        {"the database tab opened, click to idle", [&] { return ClickToIdle(small, 1); }},
        {"the same, opened a second time",
         [&] {
             return ClickToIdle(small, 1, {1, 0});
         }},
        {"back to the files tab, click to idle", [&] { return ClickToIdle(small, 0, {1}); }},
        {"the store alone: connect, open, read the script",
         [&] {
             auto store = bench::StoreAt(db);
             return bench::Time([&] {
                 store->qScr.open();
                 bench::Sink +=
                     std::size_t(store->qScr.fieldByName(u"fs_script").asString().size());
             });
         }},
    };
    bench::Alternate(sides, rounds);
    bench::PrintSides(QStringLiteral("the database tab, 1,000 rows"), sides, -1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--probe") == 0) {
        QCoreApplication app(argc, argv); // the child's peak: no window of its own
        return bench::StoreProbe(argv[2], QString::fromLocal8Bit(argv[3]));
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bench::Options options = bench::ParseOptions(argc, argv);
    QStringList parts;
    int visits = 0, bigMiB = 64;
    for (int i = 0; i < options.rest.size(); ++i) {
        const QString& arg = options.rest[i];
        if (arg == QLatin1String("--visits") && i + 1 < options.rest.size())
            visits = options.rest[++i].toInt();
        else if (arg == QLatin1String("--big-mib") && i + 1 < options.rest.size())
            bigMiB = options.rest[++i].toInt();
        else
            parts << arg;
    }
    if (parts.isEmpty())
        parts = {"window", "store", "big"};
    const QString stores = bench::StoreFolder(options.dir);
    QTemporaryDir scratch(QDir::tempPath() + "/db_tab_bench-XXXXXX");
    // The engine's temporaries of the in-process runs go to a fresh folder too.
    QDir().mkpath(scratch.path() + "/sqlite-tmp");
    qputenv("SQLITE_TMPDIR", (scratch.path() + "/sqlite-tmp").toLocal8Bit());
    const QString small = ProgramFolder(stores, scratch.path(), 1000);
    if (visits > 0) {
        Visits(small, visits);
        return 0;
    }
    const auto rounds = [&](int byDefault) {
        return options.rounds > 0 ? options.rounds : byDefault;
    };
    if (parts.contains("window")) {
        ClickToIdle(small, 1); // the first window of the process pays for fonts and styles
        FixedCost(small, rounds(15));
        Opening(small, ProgramFolder(stores, scratch.path(), 100000), 100000, rounds(9));
        if (options.million)
            Opening(small, ProgramFolder(stores, scratch.path(), 1000000), 1000000, rounds(5));
    }
    if (parts.contains("store")) {
        std::vector<int> sizes = {10000, 100000};
        if (options.million)
            sizes.push_back(1000000);
        for (const int rows : sizes) {
            const QString db = ProgramFolder(stores, scratch.path(), rows) + "/Trelvane.db";
            std::printf("\n%d rows\n", rows);
            const int r = rounds(rows >= 1000000 ? 3 : rows >= 100000 ? 7 : 9);
            bench::StoreOpening(db, small + "/Trelvane.db", scratch.path(), r);
            bench::LeavingTheTab(db, small + "/Trelvane.db", r * 3);
        }
    }
    if (parts.contains("big")) {
        std::printf("\n");
        const bench::RealisticStore big =
            bench::RealisticStoreIn(stores, {1000, 50, qsizetype(bigMiB) << 20});
        bench::BigScripts(big.path, small + "/Trelvane.db", scratch.path(), rounds(9));
    }
    std::printf("(checksum %zu)\n", bench::Sink);
    return 0;
}
