// Measures the script store against the raw SQLite C API with the same engine settings:
//  (a) connecting and opening the list with its first 50 rows, stores of 1,000 / 100,000 /
//      1,000,000 rows, against the floor: one narrow scan of the keys (npp and the row id,
//      no sort) and the 50 rows read by their ids; the engine's own sort of whole rows
//      ("order by npp") is printed beside it as the ceiling it is;
//  (b) 1,000 library lookups by mnemocode, stores of 1,000 / 10,000 rows (each lookup scans
//      the table: there is no index on mnemocode_lc); target: at most 1.3 times;
//  peak memory of a process that opens the list at 1,000,000 rows against 1,000 rows, each
//      in a child process of its own, beside the floor's.
// Usage: store_bench [--quick]   (--quick: smaller stores, for a smoke run)
//        store_bench --peak <file> | --peak-raw <file>   (child modes: open the list through
//        the store or the raw API, print the peak resident set in KiB)

#include "bench/bench_store.h"
#include "bench/peak_probe.h"
#include "bench/spread.h"
#include "core/strings.h"
#include "store/script_store.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tv::store::ScriptStore;

const char* const ListText = "select\r\n  *\r\nfrom\r\n  fs_scripts\r\norder \r\n  by npp\r\n\r\n";
const char* const LookupText = "select\r\nfs_script\r\nfrom\r\nfs_scripts\r\nwhere\r\n"
                               "mnemocode_lc = :mnemocode_lc and its_lib = 1\r\n";

QString mnemoOf(int i) {
    return QStringLiteral("Lib_%1").arg(i, 7, 10, QLatin1Char('0'));
}

// A store of n rows in shuffled npp order; every other row is a library script.
void buildStore(const QString& path, int n) {
    std::vector<int> order;
    order.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
        order[std::size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), *QRandomGenerator::global());
    bench::BuildStore(path, n, [&](int i) {
        return tvtest::ScriptRow{
            order[std::size_t(i)], mnemoOf(i), int(i % 2 == 0),
            QStringLiteral("unit %1;\r\nuses\r\n  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)base.pas';\r\n"
                           "procedure Run;\r\nbegin\r\n  ShowMessage('script %2');\r\nend;\r\n"
                           "begin\r\nend.")
                .arg(mnemoOf(i))
                .arg(i)};
    });
}

std::unique_ptr<ScriptStore> newStore(const QString& path) {
    auto store = std::make_unique<ScriptStore>(nullptr);
    store->FDConn.setBeforeConnect([path](tv::store::Connection& Sender) {
        Sender.params().setValue(QStringLiteral("Database"), path);
    });
    return store;
}

double seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Values read are summed so no read can be optimised away.
std::size_t sink = 0;

void readColumns(sqlite3_stmt* stmt) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
            sink += std::size_t(sqlite3_column_int64(stmt, c));
        else if (sqlite3_column_text16(stmt, c))
            sink += std::size_t(sqlite3_column_bytes16(stmt, c));
    }
}

// (a) floor: connect, one narrow scan of the keys, then the first 50 rows by their ids.
double keysFloor(const QString& path) {
    const auto t0 = Clock::now();
    sqlite3* db = bench::RawConnect(path);
    const auto pairs = bench::KeyPairs(db);
    sqlite3_stmt* row = nullptr;
    bench::Check(
        sqlite3_prepare_v2(db, "select * from fs_scripts where rowid = ?", -1, &row, nullptr), db,
        "floor prepare");
    for (std::size_t i = 0; i < pairs.size() && i < 50; ++i) {
        sqlite3_bind_int64(row, 1, pairs[i].second);
        if (sqlite3_step(row) == SQLITE_ROW)
            readColumns(row);
        sqlite3_reset(row);
    }
    const double t = seconds(t0);
    sqlite3_finalize(row);
    sqlite3_close(db);
    return t;
}

// (a) ceiling: connect, prepare the list's text, step 50 rows reading every column.
double rawOpenList(const QString& path) {
    const auto t0 = Clock::now();
    sqlite3* db = bench::RawConnect(path);
    sqlite3_stmt* stmt = nullptr;
    bench::Check(sqlite3_prepare_v2(db, ListText, -1, &stmt, nullptr), db, "raw prepare");
    for (int row = 0; row < 50 && sqlite3_step(stmt) == SQLITE_ROW; ++row)
        readColumns(stmt);
    const double t = seconds(t0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return t;
}

double storeOpenList(const QString& path) {
    auto store = newStore(path);
    const auto t0 = Clock::now();
    store->qScr.open();
    const double t = seconds(t0);
    sink += std::size_t(store->qScr.recordCount());
    store.reset();
    return t;
}

std::vector<QString> lookupNames(int rows) {
    std::vector<QString> names;
    for (int i = 0; i < 1000; ++i) {
        const int row = int(QRandomGenerator::global()->bounded(rows / 2)) * 2; // a library
        names.push_back(i % 3 == 0 ? tv::UpperCase(mnemoOf(row)) : mnemoOf(row));
    }
    return names;
}

// (b) raw: one statement prepared once; each lookup binds, steps to its first row and resets.
double rawLookups(const QString& path, const std::vector<QString>& names) {
    sqlite3* db = bench::RawConnect(path);
    sqlite3_stmt* stmt = nullptr;
    bench::Check(sqlite3_prepare_v2(db, LookupText, -1, &stmt, nullptr), db, "raw prepare");
    const auto t0 = Clock::now();
    for (const QString& name : names) {
        const QString key = tv::LowerCase(tv::Trim(name));
        sqlite3_bind_text16(stmt, 1, key.utf16(), int(key.size() * 2), SQLITE_TRANSIENT);
        QString text;
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
            text = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_text16(stmt, 0)),
                                      sqlite3_column_bytes16(stmt, 0) / 2);
        sink += std::size_t(tv::Trim(text).size());
        sqlite3_reset(stmt);
    }
    const double t = seconds(t0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return t;
}

double storeLookups(const QString& path, const std::vector<QString>& names) {
    auto store = newStore(path);
    store->qScr.open(); // connected, as when the parse button runs
    store->qScr.close();
    const auto t0 = Clock::now();
    for (const QString& name : names)
        sink += std::size_t(store->loadLibrary(name).size());
    return seconds(t0);
}

long childPeak(const QString& mode, const QString& path) {
    QProcess child;
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(), {mode, path});
    child.waitForFinished(-1);
    return child.readAllStandardOutput().trimmed().toLong();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        auto store = newStore(QString::fromLocal8Bit(argv[2]));
        store->qScr.open();
        std::printf("%ld\n", bench::PeakKiB());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--peak-raw") == 0) {
        keysFloor(QString::fromLocal8Bit(argv[2]));
        std::printf("%ld\n", bench::PeakKiB());
        return 0;
    }
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/trelvane-bench-XXXXXX"));
    const auto storeOf = [&](int rows) {
        const QString path = dir.filePath(QStringLiteral("store_%1.db").arg(rows));
        if (!QFile::exists(path)) {
            const auto t0 = Clock::now();
            buildStore(path, rows);
            std::printf("  (built a store of %d rows in %.1f s)\n", rows, seconds(t0));
        }
        return path;
    };

    std::printf("(a) connect and open the list with its first 50 rows, ms: median [low-high]\n");
    std::printf("%10s %24s %24s %24s %8s\n", "rows", "floor (keys scan)", "store",
                "ceiling (engine sort)", "ratio");
    const std::vector<int> listSizes =
        quick ? std::vector<int>{1000, 10000} : std::vector<int>{1000, 100000, 1000000};
    for (int rows : listSizes) {
        const QString path = storeOf(rows);
        const int reps = rows >= 1000000 ? 9 : rows >= 100000 ? 15 : 201;
        keysFloor(path); // warm the file cache
        storeOpenList(path);
        std::vector<double> floor, ours, ceiling;
        for (int r = 0; r < reps; ++r) {
            if (r % 2 == 0) {
                floor.push_back(keysFloor(path));
                ours.push_back(storeOpenList(path));
            } else {
                ours.push_back(storeOpenList(path));
                floor.push_back(keysFloor(path));
            }
            if (r % 3 == 0)
                ceiling.push_back(rawOpenList(path));
        }
        const bench::Spread f = bench::SpreadOf(floor), o = bench::SpreadOf(ours);
        std::printf("%10d %24s %24s %24s %8.3f\n", rows, qPrintable(bench::SpreadText(f, 1e3)),
                    qPrintable(bench::SpreadText(o, 1e3)),
                    qPrintable(bench::SpreadText(bench::SpreadOf(ceiling), 1e3)),
                    o.median / f.median);
    }

    std::printf("(b) 1,000 library lookups, ms: median [low-high]\n");
    std::printf("%10s %24s %24s %8s\n", "rows", "floor (raw statement)", "store", "ratio");
    for (int rows : {1000, 10000}) {
        const QString path = storeOf(rows);
        const std::vector<QString> names = lookupNames(rows);
        rawLookups(path, names);
        storeLookups(path, names);
        std::vector<double> raw, ours;
        for (int r = 0; r < (quick ? 3 : 9); ++r) {
            raw.push_back(rawLookups(path, names));
            ours.push_back(storeLookups(path, names));
        }
        const bench::Spread f = bench::SpreadOf(raw), o = bench::SpreadOf(ours);
        std::printf("%10d %24s %24s %8.3f\n", rows, qPrintable(bench::SpreadText(f, 1e3)),
                    qPrintable(bench::SpreadText(o, 1e3)), o.median / f.median);
    }

    std::printf("peak memory (VmHWM) of a process that opened the list\n");
    std::printf("%10s %12s %12s\n", "rows", "floor KiB", "store KiB");
    for (int rows : {1000, quick ? 10000 : 1000000}) {
        const QString path = storeOf(rows);
        std::printf("%10d %12ld %12ld\n", rows, childPeak(QStringLiteral("--peak-raw"), path),
                    childPeak(QStringLiteral("--peak"), path));
    }
    std::printf("(checksum %zu)\n", sink);
    return 0;
}
