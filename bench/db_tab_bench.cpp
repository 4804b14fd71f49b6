// Opening the database tab on the real window (offscreen), from the click on its tab until the
// window is idle (the event loop is about to wait), on realistic stores of 100,000 and, with
// --million, 1,000,000 rows beside the same on a store of 1,000 rows. The growth over 1,000 rows
// is set against its floor: the list's statement with LIMIT 50 run by a client with the engine's
// default settings (connect, prepare, 50 rows read). Rounds alternate the three, each round on
// a new window, as a user's first visit is; medians with their spread (lowest-highest), and
// each round's own ratio. Then what the 1,000-row opening is made of: a switch to the other tab,
// and the store's part alone (connect, open the list, read the shown script).
//
//   QT_QPA_PLATFORM=offscreen db_tab_bench [--million] [--dir DIR] [--visits N]
//       (--dir: the stores are made there and kept, and taken from there when present;
//        --visits: only N visits of the tab on one window at 1,000 rows, for a profiler)

#include "bench/floors.h"
#include "bench/realistic_store.h"
#include "bench/spread.h"
#include "core/notifier.h"
#include "store/script_store.h"
#include "ui/main_window.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

struct SilentNotifier : tv::Notifier {
    void showMessage(const QString& text, int, int) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    void showError(const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
};

// Runs the event loop until it is about to wait for an event: nothing posted, no timer due.
void untilIdle() {
    QEventLoop loop;
    const QMetaObject::Connection idle =
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(idle);
}

// A press and release of the left button on the middle of the tab, as a user's click.
void clickTab(QTabWidget* tabs, int index) {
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

// Seconds from the click on tab `index` of a new window on the store in `folder` until idle,
// after the clicks on `before` (each until idle, untimed).
double clickToIdle(const QString& folder, int index, const std::vector<int>& before = {}) {
    SilentNotifier notifier;
    tv::TfMain window(folder + "/Trelvane", &notifier);
    window.show();
    untilIdle();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    for (int tab : before) {
        clickTab(tabs, tab);
        untilIdle();
    }
    const bench::Mark t0 = bench::Now();
    clickTab(tabs, index);
    untilIdle();
    const double seconds = bench::Since(t0).wall;
    if (tabs->currentIndex() != index) {
        std::fprintf(stderr, "the tab did not open\n");
        std::exit(2);
    }
    return seconds;
}

// One window, `visits` visits of the database tab and back, for a profiler to watch.
void visits(const QString& folder, int visits) {
    SilentNotifier notifier;
    tv::TfMain window(folder + "/Trelvane", &notifier);
    window.show();
    untilIdle();
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    for (int i = 0; i < visits; ++i) {
        for (int tab : {1, 0}) {
            clickTab(tabs, tab);
            untilIdle();
        }
    }
}

double limit50(const QString& folder) {
    return bench::RawRows(folder + "/Trelvane.db", bench::PartStatementLimit50, 50, true).wall;
}

// The store alone: connect, open the list, read the shown script.
double storeAlone(const QString& folder) {
    tv::store::ScriptStore store(nullptr);
    const QString path = folder + "/Trelvane.db";
    store.FDConn.setBeforeConnect([path](tv::store::Connection& Sender) {
        Sender.params().setValue(QStringLiteral("Database"), path);
    });
    const bench::Mark t0 = bench::Now();
    store.qScr.open();
    bench::Sink += std::size_t(store.qScr.fieldByName(u"fs_script").asString().size());
    return bench::Since(t0).wall;
}

QString storeFolder(const QString& dir, int rows) {
    const QString folder = dir + QStringLiteral("/rows%1").arg(rows);
    if (!QFileInfo::exists(folder + "/Trelvane.db")) {
        QDir().mkpath(folder);
        const bench::Mark t0 = bench::Now();
        bench::BuildRealisticStore(folder + "/Trelvane.db", rows);
        std::printf("(made a store of %d rows in %.0f s)\n", rows, bench::Since(t0).wall);
    }
    bench::SequentialRead(folder + "/Trelvane.db"); // in the page cache for every run alike
    return folder;
}

QString ms(const std::vector<double>& runs) {
    return bench::SpreadText(bench::SpreadOf(runs), 1e3, 1);
}

void opening(const QString& small, const QString& large, int rows, int rounds) {
    std::vector<double> ours, base, floor, ratios;
    const std::vector<std::function<void()>> turns = {
        [&] { ours.push_back(clickToIdle(large, 1)); },
        [&] { base.push_back(clickToIdle(small, 1)); },
        [&] { floor.push_back(limit50(large)); },
    };
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t t = 0; t < turns.size(); ++t)
            turns[(t + std::size_t(round)) % turns.size()]();
        ratios.push_back((ours.back() - base.back()) / floor.back());
    }
    const double grown = bench::SpreadOf(ours).median - bench::SpreadOf(base).median;
    std::printf("%d rows, ms: median [lowest-highest] of %d alternating rounds\n", rows, rounds);
    std::printf("  the tab opened, click to idle                     %s\n", qPrintable(ms(ours)));
    std::printf("  the same on 1,000 rows                            %s\n", qPrintable(ms(base)));
    std::printf("  floor: LIMIT 50, the engine's default settings    %s\n", qPrintable(ms(floor)));
    std::printf("  (this size - 1,000 rows) / floor: %.2f from the medians, %s by round "
                "(target <= 1.0)\n",
                grown / bench::SpreadOf(floor).median,
                qPrintable(bench::SpreadText(bench::SpreadOf(ratios))));
}

// What the opening at 1,000 rows is made of.
void fixedCost(const QString& small, int rounds) {
    std::vector<double> open, again, back, store;
    for (int round = 0; round < rounds; ++round) {
        open.push_back(clickToIdle(small, 1));
        again.push_back(clickToIdle(small, 1, {1, 0}));
        back.push_back(clickToIdle(small, 0, {1}));
        store.push_back(storeAlone(small));
    }
    std::printf("1,000 rows, ms: median [lowest-highest] of %d alternating rounds\n", rounds);
    std::printf("  the database tab opened, click to idle            %s\n", qPrintable(ms(open)));
    std::printf("  the same, opened a second time                    %s\n", qPrintable(ms(again)));
    std::printf("  back to the files tab, click to idle              %s\n", qPrintable(ms(back)));
    std::printf("  the store alone: connect, open, read the script   %s\n", qPrintable(ms(store)));
}

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool million = false;
    int visitCount = 0;
    QString dir;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--million") == 0)
            million = true;
        else if (qstrcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            dir = QString::fromLocal8Bit(argv[++i]);
        else if (qstrcmp(argv[i], "--visits") == 0 && i + 1 < argc)
            visitCount = std::atoi(argv[++i]);
    }
    QTemporaryDir scratch(QDir::tempPath() + "/db_tab_bench-XXXXXX");
    if (dir.isEmpty())
        dir = scratch.path();
    const QString small = storeFolder(dir, 1000);
    if (visitCount > 0) {
        visits(small, visitCount);
        return 0;
    }
    clickToIdle(small, 1); // the first window of the process pays for loading fonts and styles
    fixedCost(small, 15);
    opening(small, storeFolder(dir, 100000), 100000, 9);
    if (million)
        opening(small, storeFolder(dir, 1000000), 1000000, 5);
    std::printf("(checksum %zu)\n", bench::Sink);
    return 0;
}
