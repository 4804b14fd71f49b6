/*
 * Measures the store's part of opening and leaving the database tab, beside what the engine alone
 * needs. RunOne turns a measurement's name into one run; the public functions build their sides
 * from it or from Close and hand them to Alternate for the timed rounds. Times come from runs in
 * this process, while peak memory and temporary files come from ProbeOf, which starts the same
 * program with --probe so that StoreProbe repeats one named run in a process of its own. The names
 * and the two-number line StoreProbe prints are shared by both ends and have to change together.
 */
#include "bench/db_tab_store.h"

#include "bench/engine_floors.h"
#include "bench/harness.h"
#include "bench/store_at.h"
#include "bench/tmp_sampler.h"
#include "store/rowid_table.h"
#include "store/script_store.h"
#include "store/sorted_keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

namespace bench {
namespace {

// What the tab switch makes the store do: connect, open the list, read the shown script.
Sample FirstScript(const QString& path, bool readScript = true) {
    // The store is made before the clock starts and goes out of scope after it stops, so neither
    // counts in the time.
    auto store = StoreAt(path);
    return Time([&] {
        store->qScr.open();
        if (readScript)
            Sink += std::size_t(store->qScr.fieldByName(u"fs_script").asString().size());
    });
}

// The list's order computed by the program from one narrow pass, alone.
Sample KeyedSort(const QString& path) {
    sqlite3* db = nullptr;
    const Sample t = Time([&] {
        Check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
              "open");
        // Both steps can come back empty. The process then ends with 2 rather than report the time
        // of a sort that never happened.
        const auto table = tv::store::FindRowidTable(db, "fs_scripts");
        const auto keys = table ? tv::store::SortedRowids(db, *table, "npp") : std::nullopt;
        if (!keys)
            std::exit(2);
        Sink += keys->size();
    });
    sqlite3_close(db);
    return t;
}

// Evicts the processor's caches alike at every size, as whatever the user does between opening
// the tab and leaving it would: otherwise a larger opening leaves colder caches to the close.
void CoolCaches() {
    // Static, so the 64 MiB are allocated and filled once, not on each call. The step of 64 visits
    // 1,048,576 elements, one per cache line on common processors, and the increment makes each
    // visit a write as well as a read. The sum goes to Sink so that the loop has a result and
    // cannot be optimised away.
    static std::vector<char> buffer(64 << 20, 1);
    std::size_t sum = 0;
    for (std::size_t i = 0; i < buffer.size(); i += 64)
        sum += std::size_t(buffer[i]++);
    Sink += sum;
}

Sample Close(const QString& path) {
    auto store = StoreAt(path);
    store->qScr.open();
    // The user looks at the list before leaving: what the opening set the kernel doing (freed
    // memory, huge pages being collapsed) settles first, as it would.
    usleep(200000);
    CoolCaches();
    // The wall clock alone brackets the close: the processor clock is a system call that costs
    // microseconds on cold caches, as much as the close itself.
    const auto t0 = std::chrono::steady_clock::now();
    store->qScr.close();
    // Only the first value is measured; the 0 and the -1 are constants.
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 0, -1};
}

// One run of a measurement by name; the same names serve the child probes.
Sample RunOne(const std::string& what, const QString& path) {
    if (what == "ours")
        return FirstScript(path);
    if (what == "ours-open")
        return FirstScript(path, false);
    // There is no LIMIT here, so unless an index gives the order the engine has to sort the whole
    // table before the first of the 50 steps returns. With limit50 it need only keep the best 50
    // rows as it scans.
    if (what == "statement")
        return RawRows(path, PartStatement, 50);
    if (what == "limit50")
        return RawRows(path, PartStatementLimit50, 50);
    if (what == "limit50-default")
        return RawRows(path, PartStatementLimit50, 50, true);
    if (what == "keys-then-50")
        return KeysThenRows(path);
    if (what == "keyed-sort")
        return KeyedSort(path);
    if (what == "npp-scan-default")
        return RawRows(path, NppScan, -1, true);
    // Does no work. Run as a child, it gives the memory of the bare process, which StoreOpening
    // subtracts from the other peaks.
    if (what == "none")
        return {};
    if (what == "keys50")
        return RawRows(path, KeysSort, 50);
    if (what == "keys-all")
        return RawRows(path, KeysSort, -1);
    if (what == "npp-scan")
        return RawRows(path, NppScan, -1);
    if (what == "index")
        return IndexOnKeyCopy(path);
    if (what == "read")
        return SequentialRead(path);
    // In a child this leaves standard output empty, so ProbeOf reports no figures for the name.
    std::fprintf(stderr, "unknown measurement %s\n", what.c_str());
    std::exit(2);
}

// In both fields -1 means that no figure was obtained, while 0 bytes of temporaries is a real
// result.
struct Probe {
    long peakKiB = -1;
    long long tmpBytes = -1;
};

// Runs one measurement in a child of its own with SQLITE_TMPDIR at a fresh folder.
Probe ProbeOf(const std::string& what, const QString& path, const QString& scratch) {
    // The counter gives each call its own folder, so one child's temporaries are never counted for
    // another.
    static int n = 0;
    const QString tmp = scratch + QStringLiteral("/tmp%1").arg(n++);
    QDir().mkpath(tmp);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SQLITE_TMPDIR"), tmp);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--probe"), QString::fromStdString(what), path});
    // Waits without a time limit: Qt's default of 30 seconds could cut off a run on a large store.
    child.waitForFinished(-1);
    const QList<QByteArray> out = child.readAllStandardOutput().trimmed().split(' ');
    QDir(tmp).removeRecursively();
    // A line "5120 0" gives a peak of 5120 KiB and no temporaries. Empty output still splits into
    // one empty item, hence the test for fewer than two.
    if (out.size() < 2)
        return {};
    return {out[0].toLong(), out[1].toLongLong()};
}

double Median(const Side& side) {
    std::vector<double> walls;
    for (const Sample& s : side.samples)
        walls.push_back(s.wall);
    return SpreadOf(walls).median;
}

} // namespace

// The sampler has to exist before the run and be stopped before its peak is read. Standard output
// must carry nothing but this one line, because ProbeOf takes its first two words as the figures.
int StoreProbe(const std::string& what, const QString& path) {
    const QByteArray tmp = qgetenv("SQLITE_TMPDIR");
    TmpSampler sampler(tmp.isEmpty() ? QByteArray("/nonexistent") : tmp);
    RunOne(what, path);
    sampler.stop();
    std::printf("%ld %lld\n", PeakKiB(), sampler.peakBytes());
    return 0;
}

void StoreOpening(const QString& path, const QString& small, const QString& scratch, int rounds) {
    struct Row {
        std::string name;
        const char* label;
        bool small = false;
    };
    // The summary below picks sides by position (1, 2, 3, 5, 8 and 9), so a row inserted or moved
    // here means changing those indices too.
    const std::vector<Row> rows = {
        {"limit50", "floor: the list's statement with LIMIT 50"},
        {"ours", "the store: open the list, read the shown script"},
        {"ours-open", "the store: open the list alone"},
        {"ours", "the same on the store of 1,000 rows", true},
        {"statement", "floor: the list's statement, first 50 rows"},
        {"limit50-default", "floor: LIMIT 50, the engine's default settings"},
        {"keys-then-50", "floor: a narrow scan, then 50 rows by their ids"},
        {"keyed-sort", "floor: the keys sorted by the program (one narrow pass)"},
        {"npp-scan-default", "floor: narrow scan, the engine's default settings"},
        {"none", "nothing (the process alone)"},
        {"keys50", "floor: keys-only sort, first 50 ids (stepped)"},
        {"keys-all", "floor: keys-only sort, all ids (collected)"},
        {"npp-scan", "floor: one narrow scan (npp, rowid)"},
        {"index", "floor: index on a copy of the key columns"},
        {"read", "floor: one sequential read of the file"},
    };
    std::vector<Side> sides;
    for (const Row& row : rows) {
        const QString at = row.small ? small : path;
        const std::string name = row.name;
        // Captured by value: name and at end with this pass of the loop, but the lambda runs
        // later, in Alternate.
        sides.push_back({QLatin1String(row.label), [name, at] { return RunOne(name, at); }});
    }
    RunOne("read", path); // the file in the page cache for every run alike
    Alternate(sides, rounds);
    QStringList temporaries;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Probe p = ProbeOf(rows[i].name, rows[i].small ? small : path, scratch);
        // The child runs once per row, and its peak is copied to every sample of that side.
        for (Sample& s : sides[i].samples)
            s.peakKiB = p.peakKiB;
        if (p.tmpBytes > 0)
            temporaries << QStringLiteral("%1 %2 MiB")
                               .arg(QLatin1String(rows[i].label))
                               .arg(double(p.tmpBytes) / (1 << 20), 0, 'f', 1);
    }
    PrintSides(QStringLiteral("the store's share of the opening (peak: a process of its own)"),
               sides, 0);
    // With 30 ms for this size, 10 ms for 1,000 rows and 25 ms for the floor, the ratios are 30 /
    // 25 = 1.20 and (30 - 10) / 25 = 0.80.
    const double ours = Median(sides[1]), base = Median(sides[3]), defaults = Median(sides[5]);
    std::printf("  ratio to LIMIT 50 with the engine's defaults %.2f; (this size - 1,000 rows) / "
                "that floor %.2f (target <= 1.0)\n",
                ours / defaults, (ours - base) / defaults);
    // Taking off the bare process leaves what the work itself added: peaks of 30720 and 20480 KiB
    // give 10240 KiB, printed as 10.0 MiB. front() needs at least one sample on each side.
    const long none = sides[9].samples.front().peakKiB;
    const long opened = sides[2].samples.front().peakKiB - none;
    const long scanned = sides[8].samples.front().peakKiB - none;
    std::printf("  memory added by opening the list %.1f MiB, by a narrow scan with the engine's "
                "default cache %.1f MiB: ratio %.2f (target <= 1.2)\n",
                double(opened) / 1024, double(scanned) / 1024, double(opened) / double(scanned));
    std::printf("  the engine's temporary files: %s\n",
                temporaries.isEmpty() ? "none" : qPrintable(temporaries.join("; ")));
}

// Each Close sleeps 200 ms outside its timed part, so a round lasts at least 0.4 s however short
// the closes are. The factor 1e6 turns seconds into microseconds.
void LeavingTheTab(const QString& path, const QString& small, int rounds) {
    std::vector<Side> sides = {
        {"floor: leaving the tab at 1,000 rows", [&] { return Close(small); }},
        {"leaving the tab (the list closed)", [&] { return Close(path); }},
    };
    Alternate(sides, rounds);
    PrintSides(QStringLiteral("leaving the tab (no target: a free of one vector)"), sides, 0, 1e6,
               "µs");
}

void BigScripts(const QString& big, const QString& shorter, const QString& scratch, int rounds) {
    RunOne("read", big);
    RunOne("read", shorter);
    // Opening alone comes first, then opening with the script read, so a cost that shows only in
    // the second pass belongs to reading the long script.
    for (const char* what : {"ours-open", "ours"}) {
        std::vector<Side> sides = {
            {"floor: the same with short scripts", [&] { return RunOne(what, shorter); }},
            {"first 50 rows with long scripts", [&] { return RunOne(what, big); }},
        };
        Alternate(sides, rounds);
        const long bigPeak = ProbeOf(what, big, scratch).peakKiB;
        const long shortPeak = ProbeOf(what, shorter, scratch).peakKiB;
        for (Sample& s : sides[0].samples)
            s.peakKiB = shortPeak;
        for (Sample& s : sides[1].samples)
            s.peakKiB = bigPeak;
        PrintSides(QStringLiteral("%1, 1,000 rows (targets: time <= 1.3, peak memory <= 1.2)")
                       .arg(qstrcmp(what, "ours") == 0 ? "open and read the first script"
                                                       : "open the list"),
                   sides, 0);
    }
}

} // namespace bench
