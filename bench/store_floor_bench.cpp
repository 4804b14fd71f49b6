// The store on realistic stores, each time beside its floors measured in the same run:
//  (a) switching to the database tab until the first script is read (connect, open the list,
//      read the current row's script), against the list's own statement (its first 50 rows),
//      the same with LIMIT 50, a sort of the keys alone, one narrow scan, an index on a copy of
//      the keys and one sequential read of the file; peak memory and the peak size of the
//      engine's temporaries (SQLITE_TMPDIR, a fresh folder) beside each;
//      target: at most 1.3 times LIMIT 50;
//  (b) leaving the tab (closing the list) against leaving it at 1,000 rows; target 1.2 times;
//  (c) a parse whose uses section names 20 libraries (4 of them missing): the first in a visit
//      against one narrow scan of the library keys, target 1.5 times; the second in the same
//      visit against writing the same files, target 1.2 times;
//  (d) opening a store whose first 50 rows hold scripts of 64 MiB against the same store with
//      short scripts: time target 1.3 times, peak memory within 1.2 times.
// Stores of 10,000 and 100,000 rows; --million adds 1,000,000 (a 6 GB store). All stores are
// made in a temporary folder under /tmp and removed at the end.
// Usage: store_floor_bench [--million] [--big-mib N] [--quick]
//        store_floor_bench --probe <what> <store>   (child: one run, prints its figures)

#include "bench/floors.h"
#include "bench/peak_probe.h"
#include "bench/realistic_store.h"
#include "core/env_vars.h"
#include "core/mnemo.h"
#include "store/script_store.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

using bench::Clock;
using bench::Seconds;
using tv::store::ScriptStore;

std::unique_ptr<ScriptStore> newStore(const QString& path) {
    auto store = std::make_unique<ScriptStore>(nullptr);
    store->FDConn.setBeforeConnect([path](tv::store::Connection& Sender) {
        Sender.params().setValue(QStringLiteral("Database"), path);
    });
    return store;
}

// What the tab switch makes the store do: connect, open the list, read the shown script.
double oursFirstScript(const QString& path, bool readScript = true) {
    auto store = newStore(path);
    const auto t0 = Clock::now();
    store->qScr.open();
    if (readScript)
        bench::Sink += std::size_t(store->qScr.fieldByName(u"fs_script").asString().size());
    return Seconds(t0);
}

double oursClose(const QString& path) {
    auto store = newStore(path);
    store->qScr.open();
    const auto t0 = Clock::now();
    store->qScr.close();
    return Seconds(t0);
}

// One run of a measurement by name; the same names serve the child probes.
double runOne(const std::string& what, const QString& path) {
    if (what == "ours")
        return oursFirstScript(path);
    if (what == "ours-open")
        return oursFirstScript(path, false);
    if (what == "statement")
        return bench::RawRows(path, bench::PartStatement, 50);
    if (what == "limit50")
        return bench::RawRows(path, bench::PartStatementLimit50, 50);
    if (what == "keys50")
        return bench::RawRows(path, bench::KeysSort, 50);
    if (what == "keys-all")
        return bench::RawRows(path, bench::KeysSort, -1);
    if (what == "npp-scan")
        return bench::RawRows(path, bench::NppScan, -1);
    if (what == "key-scan")
        return bench::RawRows(path, bench::LibraryKeyScan, -1);
    if (what == "index")
        return bench::IndexOnKeyCopy(path);
    if (what == "read")
        return bench::SequentialRead(path);
    std::fprintf(stderr, "unknown measurement %s\n", what.c_str());
    std::exit(2);
}

struct Probe {
    long peakKiB = -1;
    long long tmpBytes = -1;
};

// Runs one measurement in a child of its own with SQLITE_TMPDIR at a fresh folder.
Probe probe(const std::string& what, const QString& path, const QString& scratch) {
    static int n = 0;
    const QString tmp = scratch + QStringLiteral("/tmp%1").arg(n++);
    QDir().mkpath(tmp);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SQLITE_TMPDIR"), tmp);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--probe"), QString::fromStdString(what), path});
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    QDir(tmp).removeRecursively();
    if (out.size() < 2)
        return {};
    return {out[0].toLong(), out[1].toLongLong()};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Median seconds of each measurement, the runs of all of them interleaved.
std::map<std::string, double> timeAll(const std::vector<std::string>& names, const QString& path,
                                      int reps) {
    std::map<std::string, std::vector<double>> runs;
    for (int r = 0; r < reps; ++r) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[(i + std::size_t(r)) % names.size()];
            runs[name].push_back(runOne(name, path));
        }
    }
    std::map<std::string, double> medians;
    for (auto& [name, times] : runs)
        medians[name] = median(times);
    return medians;
}

QString mib(long long bytes) {
    return QString::number(double(bytes) / (1 << 20), 'f', 1);
}

void firstScriptShown(const QString& path, const QString& scratch, int reps) {
    const std::vector<std::pair<std::string, const char*>> rows = {
        {"ours", "the store: open the list, read the shown script"},
        {"statement", "floor: the list's statement, first 50 rows"},
        {"limit50", "floor: the same with LIMIT 50"},
        {"keys50", "floor: keys-only sort, first 50 ids (stepped)"},
        {"keys-all", "floor: keys-only sort, all ids (collected)"},
        {"npp-scan", "floor: one narrow scan (npp, rowid)"},
        {"index", "floor: index on a copy of the key columns"},
        {"read", "floor: one sequential read of the file"},
    };
    std::vector<std::string> names;
    for (const auto& row : rows)
        names.push_back(row.first);
    runOne("read", path); // the file in the page cache for every run alike
    const auto medians = timeAll(names, path, reps);
    std::printf("  %-50s %10s %10s %10s\n", "(a) first script shown", "ms", "peak MiB", "tmp MiB");
    for (const auto& [name, label] : rows) {
        const Probe p = probe(name, path, scratch);
        std::printf("  %-50s %10.1f %10.1f %10s\n", label, medians.at(name) * 1e3,
                    p.peakKiB / 1024.0, qPrintable(mib(p.tmpBytes)));
    }
    std::printf("  ratio to LIMIT 50: %.2f (target <= 1.3)\n",
                medians.at("ours") / medians.at("limit50"));
}

double medianOf(int reps, const std::function<double()>& run) {
    std::vector<double> times;
    for (int r = 0; r < reps; ++r)
        times.push_back(run());
    return median(times);
}

void leavingTheTab(const QString& path, const QString& small, int reps) {
    const double here = medianOf(reps, [&] { return oursClose(path); });
    const double base = medianOf(reps, [&] { return oursClose(small); });
    std::printf("  (b) leaving the tab: %.3f ms; floor: at 1,000 rows %.3f ms; ratio %.2f "
                "(target <= 1.2)\n",
                here * 1e3, base * 1e3, here / base);
}

// A script whose uses section names the libraries, one a line.
QStringList parsedScript(const QStringList& names) {
    QStringList lines{QStringLiteral("uses")};
    for (int i = 0; i < names.size(); ++i)
        lines << QStringLiteral("  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${%1}'%2")
                     .arg(names[i], i + 1 == names.size() ? QStringLiteral(";") : QString(","));
    lines << QStringLiteral("begin") << QStringLiteral("end.");
    return lines;
}

struct Parse {
    double first = 0, second = 0;
};

Parse parseTwice(ScriptStore& store, const QStringList& script, const tv::LineList& vars) {
    Parse p;
    tv::LineList a(script), b(script);
    auto t0 = Clock::now();
    tv::tarvBase_Main_Script_Mnemo_Prepare(&store, &a, &vars);
    p.first = Seconds(t0);
    t0 = Clock::now();
    tv::tarvBase_Main_Script_Mnemo_Prepare(&store, &b, &vars);
    p.second = Seconds(t0);
    return p;
}

void resolution(const bench::RealisticStore& store, const QString& scratch, int reps) {
    QStringList names;
    for (int i = 0; i < 16; ++i)
        names << store.libraries[int(qsizetype(i) * store.libraries.size() / 16)];
    for (int i = 0; i < 4; ++i)
        names.insert(i * 5 + 2, QStringLiteral("Missing_%1").arg(i));
    const QStringList script = parsedScript(names);
    const QString folder = scratch + QStringLiteral("/prog%1/").arg(store.rows);
    QDir().mkpath(folder);
    tv::LineList vars(tv::EnvVars_Defaults());
    tv::EnvVars_Init(vars, folder + QStringLiteral("Trelvane"));

    std::vector<double> firsts, seconds, scans, writes;
    QStringList texts; // what the libraries hold, as the parse writes them
    {
        auto reader = newStore(store.path);
        reader->qScr.open();
        for (const QString& name : names)
            texts << reader->loadLibrary(name);
    }
    const QString writeDir = scratch + QStringLiteral("/write%1/").arg(store.rows);
    QDir().mkpath(writeDir);
    std::vector<double> lookups; // the second parse's lookups alone
    const auto measureOurs = [&] {
        auto ours = newStore(store.path);
        ours->qScr.open(); // the visit; its sort is not the parse's
        const Parse p = parseTwice(*ours, script, vars);
        firsts.push_back(p.first);
        seconds.push_back(p.second);
        const auto t0 = Clock::now();
        for (const QString& name : names)
            bench::Sink += std::size_t(ours->loadLibrary(name).size());
        lookups.push_back(Seconds(t0));
    };
    const auto measureFloors = [&] {
        // The narrow scan on a connection that has just sorted the list's keys, as in a visit.
        sqlite3* db = bench::RawConnect(store.path);
        sqlite3_stmt* stmt = nullptr;
        bench::Check(sqlite3_prepare_v2(db, bench::KeysSort, -1, &stmt, nullptr), db, "sort");
        bench::Sink += sqlite3_step(stmt) == SQLITE_ROW ? 1 : 0;
        sqlite3_finalize(stmt);
        auto t0 = Clock::now();
        bench::Check(sqlite3_prepare_v2(db, bench::LibraryKeyScan, -1, &stmt, nullptr), db, "scan");
        while (sqlite3_step(stmt) == SQLITE_ROW)
            bench::ReadColumns(stmt);
        scans.push_back(Seconds(t0));
        sqlite3_finalize(stmt);
        sqlite3_close(db);

        t0 = Clock::now();
        for (int i = 0; i < names.size(); ++i) {
            tv::LineList lines;
            lines.setText(texts[i]);
            if (lines.count() > 0)
                lines.saveToFile(writeDir + names[i] + QStringLiteral(".pas"));
        }
        writes.push_back(Seconds(t0));
    };
    for (int r = 0; r < reps; ++r) {
        if (r % 2 == 0) {
            measureOurs();
            measureFloors();
        } else {
            measureFloors();
            measureOurs();
        }
    }
    const double first = median(firsts), second = median(seconds);
    const double scan = median(scans), write = median(writes);
    std::printf(
        "  (c) parse naming %d libraries (%d missing), %lld files written:\n", int(names.size()), 4,
        qlonglong(QDir(tv::DirName_from_List_EnvVars(&vars)).entryList(QDir::Files).size()));
    std::printf("      first in a visit %.1f ms; floor: one narrow scan of the library keys %.1f "
                "ms; ratio %.2f (target <= 1.5)\n",
                first * 1e3, scan * 1e3, first / scan);
    std::printf("      the same against the scan plus writing the same files (%.1f ms): ratio "
                "%.2f\n",
                (scan + write) * 1e3, first / (scan + write));
    std::printf("      second in the visit %.2f ms; floor: writing the same files %.2f ms; "
                "ratio %.2f (target <= 1.2)\n",
                second * 1e3, write * 1e3, second / write);
    std::printf("      (its 20 lookups alone, once more in the same visit: %.2f ms)\n",
                median(lookups) * 1e3);
    // For scale: the lookup statement once per reference, as outside a visit.
    auto outside = newStore(store.path);
    tv::LineList once(script);
    const auto t0 = Clock::now();
    tv::tarvBase_Main_Script_Mnemo_Prepare(outside.get(), &once, &vars);
    std::printf("      (the statement per reference, outside a visit: %.1f ms)\n",
                Seconds(t0) * 1e3);
}

void bigScripts(const QString& scratch, int bigMiB, int reps) {
    const QString bigPath = scratch + QStringLiteral("/big.db");
    const QString shortPath = scratch + QStringLiteral("/short.db");
    auto t0 = Clock::now();
    bench::BuildRealisticStore(bigPath, 1000, 50, qsizetype(bigMiB) << 20);
    bench::BuildRealisticStore(shortPath, 1000);
    std::printf("(d) 1,000 rows, the first 50 with scripts of %d MiB (%s MiB file) against "
                "short scripts (%s MiB file), built in %.0f s\n",
                bigMiB, qPrintable(mib(QFileInfo(bigPath).size())),
                qPrintable(mib(QFileInfo(shortPath).size())), Seconds(t0));
    for (const char* what : {"ours-open", "ours"}) {
        const double big = medianOf(reps, [&] { return runOne(what, bigPath); });
        const double small = medianOf(reps, [&] { return runOne(what, shortPath); });
        const Probe pb = probe(what, bigPath, scratch), ps = probe(what, shortPath, scratch);
        std::printf("  %-34s %9.1f ms vs %9.1f ms: ratio %5.2f; peak %7.1f vs %7.1f MiB: "
                    "ratio %5.2f\n",
                    std::strcmp(what, "ours") == 0 ? "open and read the first script"
                                                   : "open the list",
                    big * 1e3, small * 1e3, big / small, pb.peakKiB / 1024.0, ps.peakKiB / 1024.0,
                    double(pb.peakKiB) / double(ps.peakKiB));
    }
    std::printf("  targets (opening): time <= 1.3, peak memory <= 1.2\n");
    QFile::remove(bigPath);
    QFile::remove(shortPath);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc == 4 && std::strcmp(argv[1], "--probe") == 0) {
        const QByteArray tmp = qgetenv("SQLITE_TMPDIR");
        bench::TmpSampler sampler(tmp.isEmpty() ? QByteArray("/nonexistent") : tmp);
        const double t = runOne(argv[2], QString::fromLocal8Bit(argv[3]));
        sampler.stop();
        std::printf("%ld %lld %.6f\n", bench::PeakKiB(), sampler.peakBytes(), t);
        return 0;
    }
    bool million = false, quick = false;
    int bigMiB = 64;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--million") == 0)
            million = true;
        else if (std::strcmp(argv[i], "--quick") == 0)
            quick = true;
        else if (std::strcmp(argv[i], "--big-mib") == 0 && i + 1 < argc)
            bigMiB = std::atoi(argv[++i]);
    }
    QTemporaryDir scratch(QStringLiteral("/tmp/trelvane-floors-XXXXXX"));
    // The engine's temporaries of the in-process runs go to a fresh folder too.
    const QString tmp = scratch.path() + QStringLiteral("/sqlite-tmp");
    QDir().mkpath(tmp);
    qputenv("SQLITE_TMPDIR", tmp.toLocal8Bit());

    const QString small = scratch.path() + QStringLiteral("/rows1000.db");
    bench::BuildRealisticStore(small, 1000);
    std::vector<int> sizes = quick ? std::vector<int>{2000} : std::vector<int>{10000, 100000};
    if (million)
        sizes.push_back(1000000);
    for (int rows : sizes) {
        const QString path = scratch.path() + QStringLiteral("/rows%1.db").arg(rows);
        const auto t0 = Clock::now();
        const bench::RealisticStore store = bench::BuildRealisticStore(path, rows);
        std::printf("%d rows, %d libraries, %s MiB file (built in %.0f s)\n", rows,
                    int(store.libraries.size()), qPrintable(mib(QFileInfo(path).size())),
                    Seconds(t0));
        const int reps = rows >= 1000000 ? 3 : rows >= 100000 ? 5 : 9;
        firstScriptShown(path, scratch.path(), reps);
        leavingTheTab(path, small, reps * 3);
        resolution(store, scratch.path(), reps * 3);
        QFile::remove(path);
    }
    bigScripts(scratch.path(), quick ? 4 : bigMiB, 3);
    std::printf("(checksum %zu)\n", bench::Sink);
    return 0;
}
