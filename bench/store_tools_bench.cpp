// trelvane-cli check, dump and build on a store of 100,000 rows, each beside its floor measured in
// the same run, in alternating rounds (medians, with the fastest and slowest round):
//
// - check against one narrow scan (id, mnemocode_lc) plus one read of every script, both with
//   the raw C API in one read transaction: the least any check of every row's uses section
//   against the library keys reads;
// - dump against the narrow scan, one read of every script and one plain write of each as a file
//   (dump writes each through a temporary renamed over it and flushes the file system once);
//   a dump over that dump against the dump into a fresh folder;
// - build of that dump against the sqlite3 shell filing the manifest's rows (json_each) and
//   their files (readfile) into the same table in one transaction, flushed once.
//
//   store_tools_bench [--rows N] [PATH-OF-trelvane-cli]   (default 100,000 rows; the program
//                                                          beside this one)

#include "bench/bench_store.h"
#include "bench/realistic_store.h"
#include "bench/shell.h"
#include "bench/spread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using bench::Quoted;
using bench::Run;

// Every twentieth row a library; every script's uses section names two libraries, a library's
// only libraries numbered below its own (so the one cycle is the first library's use of itself).
void makeStore(const QString& path, int rows) {
    std::mt19937 rng(15);
    const int libraries = std::max(1, rows / 20);
    const auto libName = [](int i) {
        return QStringLiteral("Lib_%1_Библ").arg(i, 6, 10, QChar(u'0'));
    };
    bench::BuildStore(path, rows, [&](int i) {
        const bool lib = i % 20 == 7;
        const QString name =
            lib ? libName(i / 20) : QStringLiteral("Scr_%1").arg(i, 7, 10, QChar(u'0'));
        const unsigned below = lib ? unsigned(std::max(1, i / 20)) : unsigned(libraries);
        QString text = QStringLiteral("unit %1;\r\nuses\r\n  '$(App_Dir)${%2}',\r\n  '${%3}';\r\n"
                                      "begin\r\n")
                           .arg(name, libName(int(rng() % below)), libName(int(rng() % below)));
        const QStringList& pool = bench::ScriptLines();
        const int lines = 20 + int(rng() % 181);
        for (int k = 0; k < lines; ++k)
            text += pool[int(rng() % unsigned(pool.size()))] + QStringLiteral("\r\n");
        return tvtest::ScriptRow{int(rng() % unsigned(rows)), name, lib ? 1 : 0,
                                 text + QStringLiteral("end.\r\n")};
    });
}

// Steps the statement to its end in one read transaction, reading every column as text.
double rawScan(const QString& db, const char* sql,
               const std::function<void(const char*, int)>& row = {}) {
    return bench::Seconds([&] {
        sqlite3* raw = nullptr;
        bench::Check(sqlite3_open_v2(db.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
                     raw, "open");
        bench::Check(
            sqlite3_exec(raw, "PRAGMA cache_size = 10000; BEGIN", nullptr, nullptr, nullptr), raw,
            "begin");
        sqlite3_stmt* stmt = nullptr;
        bench::Check(sqlite3_prepare_v2(raw, sql, -1, &stmt, nullptr), raw, "prepare");
        std::size_t sink = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                const int bytes = sqlite3_column_bytes(stmt, c);
                sink += std::size_t(bytes);
                if (row && c == 0)
                    row(text, bytes);
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        if (sink == 0)
            std::exit(1);
    });
}

struct Series {
    std::vector<double> seconds;
    double median() const {
        std::vector<double> s = seconds;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
    double low() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double high() const { return *std::max_element(seconds.begin(), seconds.end()); }
};

void print(const char* what, const Series& s, const Series* floor = nullptr) {
    std::printf("  %-44s %7.3f s  (%.3f .. %.3f)", what, s.median(), s.low(), s.high());
    if (floor)
        std::printf("   %.2fx the floor", s.median() / floor->median());
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    int rows = 100000;
    QString cli = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).path() + "/trelvane-cli";
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "--rows" && i + 1 < argc)
            rows = QString::fromLocal8Bit(argv[++i]).toInt();
        else
            cli = arg;
    }
    if (!QFileInfo(cli).isExecutable() || rows <= 0) {
        std::fprintf(stderr, "usage: store_tools_bench [--rows N] [PATH-OF-trelvane-cli]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString db = dir.path() + "/Trelvane.db";
    makeStore(db, rows);
    const std::string check = Quoted(cli) + " check --store " + Quoted(db) + " > /dev/null 2>&1";
    const QString out = dir.path() + "/dump";
    const std::string dump =
        Quoted(cli) + " dump --store " + Quoted(db) + " --out-dir " + Quoted(out);
    const QString floorOut = dir.path() + "/floor";

    // Once before measuring, so every contender meets the file in the page cache.
    if (std::system(check.c_str()) == -1)
        return 1;
    // build of the dump into a new store, beside the sqlite3 shell filing the same manifest and
    // files into the same table in one transaction, flushed once.
    const QString built = dir.path() + "/built.db";
    const std::string build =
        Quoted(cli) + " build " + Quoted(out) + " -o " + Quoted(built) + " > /dev/null";
    const QString floorBuilt = dir.path() + "/floor-built.db";
    const QString floorSql = dir.path() + "/floor-build.sql";
    {
        QFile sql(floorSql);
        if (!sql.open(QIODevice::WriteOnly) ||
            sql.write(QStringLiteral(
                          "PRAGMA journal_mode = OFF;\nPRAGMA synchronous = OFF;\n"
                          "CREATE TABLE fs_scripts (npp INTEGER, mnemocode VARCHAR(100), its_lib "
                          "BOOLEAN, id INTEGER PRIMARY KEY AUTOINCREMENT, fs_script TEXT, "
                          "mnemocode_lc VARCHAR(100));\nBEGIN;\n"
                          "INSERT INTO fs_scripts (id, npp, mnemocode, mnemocode_lc, its_lib, "
                          "fs_script) SELECT r.value ->> 'id', r.value ->> 'npp', r.value ->> "
                          "'mnemocode', r.value ->> 'mnemocode_lc', r.value ->> 'its_lib', "
                          "CAST(readfile('%1/' || (r.value -> 'fs_script' ->> 'file')) AS TEXT) "
                          "FROM json_each(readfile('%1/fs_scripts.json'), '$.rows') AS r;\n"
                          "COMMIT;\n")
                          .arg(out)
                          .toUtf8()) < 0)
            return 1;
    }
    const std::string shellBuild = "sqlite3 " + Quoted(floorBuilt) + " < " + Quoted(floorSql) +
                                   " > /dev/null && sync " + Quoted(floorBuilt);
    Series narrow, scripts, checkFloor, checks, dumpFloor, dumps, redumps, builds, buildFloor;
    for (int round = 0; round < 5; ++round) {
        const double n = rawScan(db, "SELECT id, mnemocode_lc FROM fs_scripts");
        const double s = rawScan(db, "SELECT fs_script FROM fs_scripts");
        narrow.seconds.push_back(n);
        scripts.seconds.push_back(s);
        checkFloor.seconds.push_back(n + s);
        // Exit status 1 is a finding, not a failure.
        checks.seconds.push_back(bench::Seconds([&] {
            if (std::system(check.c_str()) == -1)
                std::exit(1);
        }));

        QDir(floorOut).removeRecursively();
        QDir().mkpath(floorOut);
        int file = 0;
        dumpFloor.seconds.push_back(
            rawScan(db, "SELECT id, mnemocode_lc FROM fs_scripts") +
            rawScan(db, "SELECT fs_script FROM fs_scripts", [&](const char* text, int bytes) {
                QFile f(floorOut + QStringLiteral("/%1.pas").arg(++file));
                if (!f.open(QIODevice::WriteOnly) ||
                    f.write(QByteArray::fromRawData(text, bytes)) != bytes)
                    std::exit(1);
            }));
        QDir(out).removeRecursively();
        dumps.seconds.push_back(bench::Seconds([&] { Run(dump); }));
        redumps.seconds.push_back(bench::Seconds([&] { Run(dump); }));

        QFile::remove(built);
        builds.seconds.push_back(bench::Seconds([&] { Run(build); }));
        QFile::remove(floorBuilt);
        buildFloor.seconds.push_back(bench::Seconds([&] { Run(shellBuild); }));
    }
    std::printf("check and dump, %d rows (one in twenty a library, scripts of 20 to 200 lines "
                "naming two libraries), %.0f MB store; medians of 5 alternating rounds (fastest "
                ".. slowest):\n",
                rows, double(QFileInfo(db).size()) / 1e6);
    print("narrow scan (id, mnemocode_lc)", narrow);
    print("one read of every script", scripts);
    print("floor of check: the two together", checkFloor);
    print("trelvane-cli check", checks, &checkFloor);
    print("floor of dump: keys, scripts, plain writes", dumpFloor);
    print("trelvane-cli dump (fresh folder)", dumps, &dumpFloor);
    print("trelvane-cli dump over that dump", redumps, &dumps);
    print("floor of build: the sqlite3 shell, json_each", buildFloor);
    print("trelvane-cli build of the dump", builds, &buildFloor);
    return 0;
}
