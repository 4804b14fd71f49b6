// The store on realistic stores, each time beside its floors measured in the same run, as
// wall-clock and processor milliseconds (medians of interleaved runs):
//  (a) switching to the database tab until the first script is read (connect, open the list,
//      read the current row's script), against the same on the store of 1,000 rows, the list's
//      own statement (its first 50 rows), the same with LIMIT 50 (also with the engine's
//      default settings, as a plain client runs it), a sort of the keys alone, one narrow scan
//      (also with the default cache), an index on a copy of the keys and one sequential read of
//      the file; peak memory and the peak size of the engine's temporaries (SQLITE_TMPDIR, a
//      fresh folder) beside each, from a child process per measurement; targets: the growth
//      over 1,000 rows at most 1.0 times LIMIT 50 with the defaults, the memory that opening
//      adds at most 1.2 times what the narrow scan with the default cache adds;
//  (b) leaving the tab (closing the list) against leaving it at 1,000 rows, interleaved, each
//      a moment after the opening and with the caches evicted alike (no target: a free of
//      one vector);
//  (c) a parse whose uses section names 20 libraries (4 of them missing): the first in a visit
//      against one narrow scan of the library keys, target 1.5 times; the second in the same
//      visit against writing the same files, target 1.2 times;
//  (d) opening a store whose first 50 rows hold scripts of 64 MiB against the same store with
//      short scripts: time target 1.3 times, peak memory within 1.2 times.
// Stores of 10,000 and 100,000 rows; --million adds 1,000,000 (a 6 GB store). All stores are
// made in a temporary folder under /tmp and removed at the end.
// Usage: store_floor_bench [--million] [--big-mib N] [--quick]
//        store_floor_bench --probe <what> <store>   (child: one run, prints its figures)
//        store_floor_bench --time <what> <store>    (nine runs on a store at hand, the median;
//                                                    "close" times leaving the tab)
//        store_floor_bench --build <rows> <store>   (makes a realistic store to time)
//        store_floor_bench --leave <store> <small store>   ((b) on stores at hand)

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
#include <functional>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

using bench::Timing;
using tv::store::ScriptStore;

std::unique_ptr<ScriptStore> newStore(const QString& path) {
    auto store = std::make_unique<ScriptStore>(nullptr);
    store->FDConn.setBeforeConnect([path](tv::store::Connection& Sender) {
        Sender.params().setValue(QStringLiteral("Database"), path);
    });
    return store;
}

// What the tab switch makes the store do: connect, open the list, read the shown script.
Timing oursFirstScript(const QString& path, bool readScript = true) {
    auto store = newStore(path);
    const bench::Mark t0 = bench::Now();
    store->qScr.open();
    if (readScript)
        bench::Sink += std::size_t(store->qScr.fieldByName(u"fs_script").asString().size());
    return bench::Since(t0);
}

// Evicts the processor's caches alike at every size, as whatever the user does between opening
// the tab and leaving it would: otherwise a larger opening leaves colder caches to the close.
void coolCaches() {
    static std::vector<char> buffer(64 << 20, 1);
    std::size_t sum = 0;
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        sum += std::size_t(buffer[i]++);
    bench::Sink += sum;
}

Timing oursClose(const QString& path) {
    auto store = newStore(path);
    store->qScr.open();
    // The user looks at the list before leaving: what the opening set the kernel doing (freed
    // memory, huge pages being collapsed) settles first, as it would.
    usleep(200000);
    coolCaches();
    // The wall clock alone brackets the close: the processor clock is a system call that costs
    // microseconds on cold caches, as much as the close itself.
    const double cpu0 = bench::CpuSeconds();
    const bench::Clock::time_point wall0 = bench::Clock::now();
    store->qScr.close();
    const bench::Clock::time_point wall1 = bench::Clock::now();
    return {std::chrono::duration<double>(wall1 - wall0).count(), bench::CpuSeconds() - cpu0};
}

// The realistic store of 1,000 rows: what opening costs whatever the size.
QString smallStore;

// One run of a measurement by name; the same names serve the child probes.
Timing runOne(const std::string& what, const QString& path) {
    if (what == "ours")
        return oursFirstScript(path);
    if (what == "ours-1000")
        return oursFirstScript(smallStore);
    if (what == "close")
        return oursClose(path);
    if (what == "ours-open")
        return oursFirstScript(path, false);
    if (what == "statement")
        return bench::RawRows(path, bench::PartStatement, 50);
    if (what == "limit50")
        return bench::RawRows(path, bench::PartStatementLimit50, 50);
    if (what == "limit50-default")
        return bench::RawRows(path, bench::PartStatementLimit50, 50, true);
    if (what == "npp-scan-default")
        return bench::RawRows(path, bench::NppScan, -1, true);
    if (what == "none")
        return {};
    if (what == "keys50")
        return bench::RawRows(path, bench::KeysSort, 50);
    if (what == "keys-all")
        return bench::RawRows(path, bench::KeysSort, -1);
    if (what == "npp-scan")
        return bench::RawRows(path, bench::NppScan, -1);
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

// The median of each component on its own.
Timing median(const std::vector<Timing>& runs) {
    std::vector<double> wall, cpu;
    for (const Timing& t : runs) {
        wall.push_back(t.wall);
        cpu.push_back(t.cpu);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

Timing medianOf(int reps, const std::function<Timing()>& run) {
    std::vector<Timing> runs;
    for (int r = 0; r < reps; ++r)
        runs.push_back(run());
    return median(runs);
}

// Median of each measurement, the runs of all of them interleaved.
std::map<std::string, Timing> timeAll(const std::vector<std::string>& names, const QString& path,
                                      int reps) {
    std::map<std::string, std::vector<Timing>> runs;
    for (int r = 0; r < reps; ++r) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = names[(i + std::size_t(r)) % names.size()];
            runs[name].push_back(runOne(name, path));
        }
    }
    std::map<std::string, Timing> medians;
    for (const auto& [name, times] : runs)
        medians[name] = median(times);
    return medians;
}

QString mib(long long bytes) {
    return QString::number(double(bytes) / (1 << 20), 'f', 1);
}

// "wall ms (cpu ms)"
QString ms(const Timing& t) {
    return QStringLiteral("%1 (%2)").arg(t.wall * 1e3, 0, 'f', 1).arg(t.cpu * 1e3, 0, 'f', 1);
}

// "wall ratio (cpu ratio)"
QString ratio(const Timing& a, const Timing& b) {
    return QStringLiteral("%1 (%2)").arg(a.wall / b.wall, 0, 'f', 2).arg(a.cpu / b.cpu, 0, 'f', 2);
}

Timing plus(const Timing& a, const Timing& b) {
    return {a.wall + b.wall, a.cpu + b.cpu};
}

void firstScriptShown(const QString& path, const QString& scratch, int reps) {
    const std::vector<std::pair<std::string, const char*>> rows = {
        {"ours", "the store: open the list, read the shown script"},
        {"ours-1000", "the same on the store of 1,000 rows"},
        {"statement", "floor: the list's statement, first 50 rows"},
        {"limit50", "floor: the same with LIMIT 50"},
        {"limit50-default", "floor: LIMIT 50, the engine's default settings"},
        {"npp-scan-default", "floor: narrow scan, the engine's default settings"},
        {"none", "nothing (the process alone)"},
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
    std::printf("  %-48s %20s %9s %8s\n", "(a) first script shown", "ms (cpu ms)", "peak MiB",
                "tmp MiB");
    const long base = probe("none", path, scratch).peakKiB;
    std::map<std::string, long> added;
    for (const char* name : {"ours-open", "npp-scan-default"})
        added[name] = probe(name, path, scratch).peakKiB - base;
    for (const auto& [name, label] : rows) {
        const Probe p = probe(name, path, scratch);
        std::printf("  %-48s %20s %9.1f %8s\n", label, qPrintable(ms(medians.at(name))),
                    double(p.peakKiB) / 1024.0, qPrintable(mib(p.tmpBytes)));
    }
    std::printf("  ratio to LIMIT 50: %s; to LIMIT 50 with the engine's defaults: %s\n",
                qPrintable(ratio(medians.at("ours"), medians.at("limit50"))),
                qPrintable(ratio(medians.at("ours"), medians.at("limit50-default"))));
    const Timing grown{medians.at("ours").wall - medians.at("ours-1000").wall,
                       medians.at("ours").cpu - medians.at("ours-1000").cpu};
    std::printf("  (this size - 1,000 rows) / LIMIT 50 with the engine's defaults: %s (target <= "
                "1.0)\n",
                qPrintable(ratio(grown, medians.at("limit50-default"))));
    std::printf("  memory added by opening the list %.1f MiB, by a narrow scan with the engine's "
                "default cache %.1f MiB: ratio %.2f (target <= 1.2)\n",
                double(added.at("ours-open")) / 1024, double(added.at("npp-scan-default")) / 1024,
                double(added.at("ours-open")) / double(added.at("npp-scan-default")));
}

void leavingTheTab(const QString& path, const QString& small, int reps) {
    // Interleaved, so that whatever else the machine does falls on both sizes alike.
    std::vector<Timing> here, base;
    for (int r = 0; r < reps; ++r) {
        here.push_back(oursClose(path));
        base.push_back(oursClose(small));
    }
    const auto quartiles = [](std::vector<Timing> runs) {
        std::sort(runs.begin(), runs.end(),
                  [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
        return QStringLiteral("%1 us (quartiles %2-%3)")
            .arg(runs[runs.size() / 2].wall * 1e6, 0, 'f', 1)
            .arg(runs[runs.size() / 4].wall * 1e6, 0, 'f', 1)
            .arg(runs[runs.size() * 3 / 4].wall * 1e6, 0, 'f', 1);
    };
    const Timing h = median(here), b = median(base);
    std::printf("  (b) leaving the tab, %d interleaved closes each: %s; floor: at 1,000 rows %s; "
                "ratio of medians %.2f (no target)\n",
                reps, qPrintable(quartiles(here)), qPrintable(quartiles(base)), h.wall / b.wall);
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

Timing parse(ScriptStore& store, const QStringList& script, const tv::LineList& vars) {
    tv::LineList text(script);
    const bench::Mark t0 = bench::Now();
    tv::tarvBase_Main_Script_Mnemo_Prepare(&store, &text, &vars);
    return bench::Since(t0);
}

// The narrow scan of the library keys on a connection that has just sorted the list's keys,
// as in a visit.
Timing libraryKeyScan(const QString& path) {
    sqlite3* db = bench::RawConnect(path);
    sqlite3_stmt* stmt = nullptr;
    bench::Check(sqlite3_prepare_v2(db, bench::KeysSort, -1, &stmt, nullptr), db, "sort");
    bench::Sink += sqlite3_step(stmt) == SQLITE_ROW ? 1 : 0;
    sqlite3_finalize(stmt);
    const bench::Mark t0 = bench::Now();
    bench::Check(sqlite3_prepare_v2(db, bench::LibraryKeyScan, -1, &stmt, nullptr), db, "scan");
    while (sqlite3_step(stmt) == SQLITE_ROW)
        bench::ReadColumns(stmt);
    const Timing t = bench::Since(t0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return t;
}

// The files a parse writes, written the same way from the texts it fetched.
Timing writeFiles(const QString& folder, const QStringList& names, const QStringList& texts) {
    const bench::Mark t0 = bench::Now();
    for (int i = 0; i < names.size(); ++i) {
        tv::LineList lines;
        lines.setText(texts[i]);
        if (lines.count() > 0)
            lines.saveToFile(folder + names[i] + QStringLiteral(".pas"));
    }
    return bench::Since(t0);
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
    const QString writeDir = scratch + QStringLiteral("/write%1/").arg(store.rows);
    QDir().mkpath(writeDir);

    QStringList texts; // what the libraries hold, as the parse writes them
    {
        auto reader = newStore(store.path);
        reader->qScr.open();
        for (const QString& name : names)
            texts << reader->loadLibrary(name);
    }
    std::vector<Timing> firsts, seconds, lookups, scans, firstWrites, writes;
    const auto measureOurs = [&] {
        auto ours = newStore(store.path);
        ours->qScr.open(); // the visit; its sort is not the parse's
        firsts.push_back(parse(*ours, script, vars));
        seconds.push_back(parse(*ours, script, vars));
        const bench::Mark t0 = bench::Now();
        for (const QString& name : names)
            bench::Sink += std::size_t(ours->loadLibrary(name).size());
        lookups.push_back(bench::Since(t0));
    };
    // Written twice in a row, as the two parses write them: the second write's flushes wait for
    // what the first left to the disk, as the second parse's do.
    const auto measureFloors = [&] {
        scans.push_back(libraryKeyScan(store.path));
        firstWrites.push_back(writeFiles(writeDir, names, texts));
        writes.push_back(writeFiles(writeDir, names, texts));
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
    const Timing first = median(firsts), second = median(seconds);
    const Timing scan = median(scans), firstWrite = median(firstWrites), write = median(writes);
    std::printf(
        "  (c) parse naming %d libraries (%d missing), %lld files written:\n", int(names.size()), 4,
        qlonglong(QDir(tv::DirName_from_List_EnvVars(&vars)).entryList(QDir::Files).size()));
    std::printf("      first in a visit %s ms; floor: one narrow scan of the library keys %s ms; "
                "ratio %s (target <= 1.5)\n",
                qPrintable(ms(first)), qPrintable(ms(scan)), qPrintable(ratio(first, scan)));
    std::printf("      the same against the scan plus writing the same files (%s ms): ratio %s\n",
                qPrintable(ms(plus(scan, firstWrite))),
                qPrintable(ratio(first, plus(scan, firstWrite))));
    std::printf(
        "      second in the visit %s ms; floor: writing the same files again %s ms; ratio %s "
        "(target <= 1.2)\n",
        qPrintable(ms(second)), qPrintable(ms(write)), qPrintable(ratio(second, write)));
    std::printf("      (its 20 lookups alone, once more in the same visit: %s ms)\n",
                qPrintable(ms(median(lookups))));
    // For scale: the lookup statement once per reference, as outside a visit.
    auto outside = newStore(store.path);
    std::printf("      (the statement per reference, outside a visit: %s ms)\n",
                qPrintable(ms(parse(*outside, script, vars))));
}

void bigScripts(const QString& scratch, int bigMiB, int reps) {
    const QString bigPath = scratch + QStringLiteral("/big.db");
    const QString shortPath = scratch + QStringLiteral("/short.db");
    const bench::Mark t0 = bench::Now();
    bench::BuildRealisticStore(bigPath, 1000, 50, qsizetype(bigMiB) << 20);
    bench::BuildRealisticStore(shortPath, 1000);
    ::sync(); // the stores on disk before timing, so that no write-back competes with the reads
    std::printf("(d) 1,000 rows, the first 50 with scripts of %d MiB (%s MiB file) against "
                "short scripts (%s MiB file), built in %.0f s\n",
                bigMiB, qPrintable(mib(QFileInfo(bigPath).size())),
                qPrintable(mib(QFileInfo(shortPath).size())), bench::Since(t0).wall);
    for (const char* what : {"ours-open", "ours"}) {
        std::vector<Timing> big, small;
        for (int r = 0; r < reps; ++r) {
            big.push_back(runOne(what, bigPath));
            small.push_back(runOne(what, shortPath));
        }
        const Probe pb = probe(what, bigPath, scratch), ps = probe(what, shortPath, scratch);
        std::printf("  %-30s %s vs %s ms: ratio %s; peak %.1f vs %.1f MiB: ratio %.2f\n",
                    std::strcmp(what, "ours") == 0 ? "open and read the first script"
                                                   : "open the list",
                    qPrintable(ms(median(big))), qPrintable(ms(median(small))),
                    qPrintable(ratio(median(big), median(small))), double(pb.peakKiB) / 1024.0,
                    double(ps.peakKiB) / 1024.0, double(pb.peakKiB) / double(ps.peakKiB));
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
        runOne(argv[2], QString::fromLocal8Bit(argv[3]));
        sampler.stop();
        std::printf("%ld %lld\n", bench::PeakKiB(), sampler.peakBytes());
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--leave") == 0) {
        leavingTheTab(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), 61);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--build") == 0) {
        bench::BuildRealisticStore(QString::fromLocal8Bit(argv[3]), std::atoi(argv[2]));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--time") == 0) {
        const QString path = QString::fromLocal8Bit(argv[3]);
        std::printf("%s ms\n", qPrintable(ms(medianOf(9, [&] { return runOne(argv[2], path); }))));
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
    smallStore = small;
    std::vector<int> sizes = quick ? std::vector<int>{2000} : std::vector<int>{10000, 100000};
    if (million)
        sizes.push_back(1000000);
    for (int rows : sizes) {
        const QString path = scratch.path() + QStringLiteral("/rows%1.db").arg(rows);
        const bench::Mark t0 = bench::Now();
        const bench::RealisticStore store = bench::BuildRealisticStore(path, rows);
        ::sync();
        std::printf("%d rows, %d libraries, %s MiB file (built in %.0f s)\n", rows,
                    int(store.libraries.size()), qPrintable(mib(QFileInfo(path).size())),
                    bench::Since(t0).wall);
        const int reps = rows >= 1000000 ? 3 : rows >= 100000 ? 7 : 9;
        firstScriptShown(path, scratch.path(), reps);
        leavingTheTab(path, small, reps * 3);
        resolution(store, scratch.path(), reps * 2);
        QFile::remove(path);
    }
    bigScripts(scratch.path(), quick ? 4 : bigMiB, 9);
    std::printf("(checksum %zu)\n", bench::Sink);
    return 0;
}
