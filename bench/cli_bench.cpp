// trelvane-cli as a pipeline runs it, each figure beside its floor measured in the same run:
//
// - `expand` of a 64 MiB script against one read of the file (cat to /dev/null) and against
//   perl doing the same case-insensitive substitutions and dropping the same trailing blanks
//   (the macros' names are ASCII, so perl's case folding and ours agree); outputs identical.
// - `list` on a realistic store of 100,000 rows against the sqlite3 shell printing the same
//   four columns in the same order; its peak memory at 1,000,000 rows against 1,000 rows.
// - `export --all` over realistic stores of 10,000 and 100,000 rows against one narrow scan of
//   the keys, the scripts streamed by row id, the same number of files written plainly and one
//   syncfs; and against the same with the program's own writer in place of the plain writes,
//   which shows what the writer's promises cost apart from the text work; its peak memory at
//   both sizes.
// Figures are medians with their spread, the runs of a figure and of its floor alternated.
//
//   cli_bench [expand|list|export] [--quick] [PATH-OF-trelvane-cli]
//       (default: all; the program beside this one; --quick: export at 10,000 rows only)

#include "bench/bench_store.h"
#include "bench/realistic_store.h"
#include "bench/script_text.h"
#include "bench/shell.h"
#include "bench/spread.h"
#include "core/safe_file.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Processor time (user and system) of the child processes that ended so far.
double childCpu() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall-clock and processor time of a command; the machine may be shared, so both are kept.
struct Cost {
    double wall = 1e30;
    double cpu = 1e30;
};
void measure(Cost& best, const std::function<void()>& f) {
    const double cpu0 = childCpu();
    best.wall = std::min(best.wall, bench::Seconds(f));
    best.cpu = std::min(best.cpu, childCpu() - cpu0);
}

using bench::Quoted;
using bench::Run;

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// --- expand ---------------------------------------------------------------------------------

void benchExpand(const QString& cli, const QString& dir) {
    const QString in = dir + "/in.txt";
    {
        QFile f(in);
        const QByteArray text = bench::GenerateScript(qsizetype(64) << 20, 64);
        // On disk before the first run: no contender meets pages still being written back.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.flush() ||
            ::fsync(f.handle()) != 0)
            std::exit(1);
    }
    std::string vars;
    for (const QString& v : bench::ScriptVars)
        vars += " --var " + Quoted(v);
    // Into a file through standard output, as perl writes: -o would add the fsync of a safe write.
    const std::string ours =
        Quoted(cli) + " expand " + Quoted(in) + vars + " > " + Quoted(dir + "/ours.txt");
    const std::string perl =
        "perl -CSD -pe 's/[\\x00-\\x20]+\\z//; "
        "s/\\$\\(app_dir\\)/\\/home\\/user\\/programs\\/trelvane\\//gi; "
        "s/\\$\\(scr_dir\\)/FS\\//gi; s/\\$\\(lib_dir\\)/library-of-scripts\\//gi; "
        "$_ .= \"\\n\"' " +
        Quoted(in) + " > " + Quoted(dir + "/perl.txt");
    const std::string cat = "cat " + Quoted(in) + " > /dev/null";

    Cost tCat, tOurs, tPerl;
    Run(cat); // the file in the page cache for every contender alike
    for (int round = 0; round < 5; ++round) {
        measure(tCat, [&] { Run(cat); });
        measure(tOurs, [&] { Run(ours); });
        measure(tPerl, [&] { Run(perl); });
    }
    if (readFile(dir + "/ours.txt") != readFile(dir + "/perl.txt")) {
        std::fprintf(stderr, "expand: outputs of trelvane-cli and perl differ\n");
        std::exit(1);
    }
    const double mb = double(QFileInfo(in).size()) / 1e6;
    std::printf("expand, 64 MiB (%.1f MB), best of 5, MB/s of input by wall clock (by processor "
                "time):\n",
                mb);
    std::printf("  cat > /dev/null   %8.0f (%6.0f)   (floor)\n", mb / tCat.wall, mb / tCat.cpu);
    std::printf("  trelvane-cli      %8.0f (%6.0f)   %.2f s (%.2f s)\n", mb / tOurs.wall,
                mb / tOurs.cpu, tOurs.wall, tOurs.cpu);
    std::printf("  perl -CSD -pe     %8.0f (%6.0f)   %.2f s (%.2f s)\n", mb / tPerl.wall,
                mb / tPerl.cpu, tPerl.wall, tPerl.cpu);
    std::printf("  trelvane-cli / perl throughput = %.2fx by wall clock, %.2fx by processor time "
                "(target >= 2.5); time / cat = %.1fx\n",
                tPerl.wall / tOurs.wall, tPerl.cpu / tOurs.cpu, tOurs.wall / tCat.wall);
    std::printf("  outputs identical\n\n");
}

// --- list and export --all, each a process of its own -------------------------------------

struct ChildRun {
    double wall = 0;
    double cpu = 0; // user and system
    long peakKiB = 0;
};

double cpuOf(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double selfCpu() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return cpuOf(usage);
}

// Runs argv with its standard output into `out`; the wall clock, the processor time and the
// program's own peak resident memory. The peak comes from /usr/bin/time, whose child starts as
// a copy of that small process: a child forked from this one keeps this process's pages
// resident until its exec, and the kernel counts them in the child's peak.
ChildRun spawn(const std::vector<std::string>& argv, const char* out = "/dev/null") {
    const std::string peakFile =
        QDir::tempPath().toStdString() + "/cli_bench-peak-" + std::to_string(::getpid());
    const auto t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
        std::vector<std::string> timed = {"/usr/bin/time", "-f", "%M", "-o", peakFile};
        timed.insert(timed.end(), argv.begin(), argv.end());
        std::vector<char*> args;
        for (const std::string& a : timed)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed (%d): %s\n", status, argv[0].c_str());
        std::exit(1);
    }
    const long peakKiB = readFile(QString::fromStdString(peakFile)).trimmed().toLong();
    QFile::remove(QString::fromStdString(peakFile));
    return {wall, cpuOf(usage), peakKiB};
}

std::string str(const QString& s) {
    return s.toStdString();
}

// A store of `rows` rows with one-line scripts, npp shuffled: list reads no script, so their
// size does not matter to it, and a million such rows take a few seconds to make.
void makeShortStore(const QString& path, int rows) {
    std::mt19937 rng(11);
    std::vector<int> npp(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
        npp[std::size_t(i)] = i + 1;
    std::shuffle(npp.begin(), npp.end(), rng);
    bench::BuildStore(path, rows, [&](int i) {
        return tvtest::ScriptRow{npp[std::size_t(i)], bench::RowName(i, i % 20 == 0),
                                 i % 20 == 0 ? 1 : 0, QStringLiteral("end.")};
    });
}

long medianPeak(const std::vector<std::string>& argv) {
    std::vector<double> peaks;
    for (int r = 0; r < 3; ++r)
        peaks.push_back(double(spawn(argv).peakKiB));
    return long(bench::SpreadOf(peaks).median);
}

void benchList(const QString& cli, const QString& dir) {
    const QString db = dir + "/list.db";
    bench::BuildRealisticStore(db, 100000);
    Run("cat " + Quoted(db) + " > /dev/null");
    const std::vector<std::string> ours = {str(cli), "list",          "--store",
                                           str(db),  "--program-dir", str(dir)};
    const std::vector<std::string> shell = {
        "sqlite3",    "-readonly",
        "-batch",     "-noheader",
        "-separator", "\t",
        str(db),      "select npp, mnemocode, its_lib, id from fs_scripts order by npp"};
    // The same rows in the same order (the header and the its_lib texts aside).
    spawn(ours, qPrintable(dir + "/ours.txt"));
    spawn(shell, qPrintable(dir + "/shell.txt"));
    QList<QByteArray> a = readFile(dir + "/ours.txt").split('\n'),
                      b = readFile(dir + "/shell.txt").split('\n');
    a.removeFirst();
    bool same = a.size() == b.size();
    for (qsizetype i = 0; same && i < a.size(); ++i)
        same = a[i].split('\t').value(3) == b[i].split('\t').value(3);
    if (!same) {
        std::fprintf(stderr, "list: the order differs from the shell's\n");
        std::exit(1);
    }
    std::vector<double> tOurs, tShell, cOurs, cShell;
    for (int round = 0; round < 9; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursTurn = (round + turn) % 2 == 0;
            const ChildRun r = spawn(oursTurn ? ours : shell);
            (oursTurn ? tOurs : tShell).push_back(r.wall);
            (oursTurn ? cOurs : cShell).push_back(r.cpu);
        }
    }
    const bench::Spread o = bench::SpreadOf(tOurs), f = bench::SpreadOf(tShell);
    const bench::Spread oc = bench::SpreadOf(cOurs), fc = bench::SpreadOf(cShell);
    std::printf("list, 100,000 realistic rows, ms: median [lowest-highest] of 9 alternating "
                "runs:\n");
    std::printf("  sqlite3 shell, the four columns in the list's order  %s   (floor)\n",
                qPrintable(bench::SpreadText(f, 1e3, 0)));
    std::printf("  trelvane-cli list                                    %s\n",
                qPrintable(bench::SpreadText(o, 1e3, 0)));
    std::printf("  processor time: shell %s, trelvane-cli %s\n",
                qPrintable(bench::SpreadText(fc, 1e3, 0)),
                qPrintable(bench::SpreadText(oc, 1e3, 0)));
    std::printf("  ratio of medians %.2f by wall clock, %.2f by processor time (target <= 1.5)\n",
                o.median / f.median, oc.median / fc.median);

    const QString small = dir + "/list-1k.db", large = dir + "/list-1m.db";
    makeShortStore(small, 1000);
    makeShortStore(large, 1000000);
    const auto listOf = [&](const QString& path) {
        return std::vector<std::string>{str(cli),  "list",          "--store",
                                        str(path), "--program-dir", str(dir)};
    };
    const long peakSmall = medianPeak(listOf(small)), peakLarge = medianPeak(listOf(large));
    const auto shellOf = [&](const QString& path) {
        std::vector<std::string> argv = shell;
        argv[6] = str(path);
        return argv;
    };
    const long shellSmall = medianPeak(shellOf(small)), shellLarge = medianPeak(shellOf(large));
    std::printf("  peak memory (median of 3): 1,000 rows %.1f MiB, 1,000,000 rows %.1f MiB: ratio "
                "%.2f (target <= 1.2); the shell %.1f and %.1f MiB\n\n",
                double(peakSmall) / 1024, double(peakLarge) / 1024,
                double(peakLarge) / double(peakSmall), double(shellSmall) / 1024,
                double(shellLarge) / 1024);
    QFile::remove(large);
}

// The least an export of every script costs: one narrow scan of the keys sorted in a vector,
// the library keys into a map, each script streamed by its row id and its bytes written
// plainly (or, under safe, through the program's own writer, which keeps the old file whole
// and follows no link), then one flush of the file system. Returns the files written.
int floorExport(const QString& db, const QString& out, bool safe) {
    sqlite3* raw = nullptr;
    bench::Check(sqlite3_open_v2(db.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw,
                 "open");
    bench::Check(sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr), raw, "begin");
    auto keys = bench::KeyPairs(raw);
    std::sort(keys.begin(), keys.end());
    sqlite3_stmt* stmt = nullptr;
    bench::Check(sqlite3_prepare_v2(raw,
                                    "SELECT mnemocode_lc, rowid FROM fs_scripts WHERE its_lib = 1",
                                    -1, &stmt, nullptr),
                 raw, "library keys");
    QHash<QByteArray, qint64> libraries;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        libraries.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                         sqlite3_column_int64(stmt, 1));
    sqlite3_finalize(stmt);
    bench::Check(sqlite3_prepare_v2(raw,
                                    "SELECT mnemocode, its_lib, id, fs_script FROM fs_scripts "
                                    "WHERE rowid = ?",
                                    -1, &stmt, nullptr),
                 raw, "row");
    int files = 0;
    const QByteArray folder = out.toUtf8() + '/';
    std::optional<tv::FlushBatch> batch; // the writer's files flushed once, as the program's
    if (safe)
        batch.emplace();
    for (const auto& key : keys) {
        sqlite3_bind_int64(stmt, 1, key.second);
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 1) != 1 &&
            sqlite3_column_int64(stmt, 2) > 0) {
            const QByteArray path =
                folder + reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)) + ".pas";
            const char* text = static_cast<const char*>(sqlite3_column_blob(stmt, 3));
            const QByteArrayView bytes(text, sqlite3_column_bytes(stmt, 3));
            if (safe) {
                tv::ReplacingFile file(QString::fromUtf8(path));
                file.write(bytes);
                file.commit();
            } else {
                const int fd =
                    ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0 || !tv::WriteAll(fd, bytes))
                    std::exit(1);
                ::close(fd);
            }
            ++files;
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    if (batch) {
        batch->flush();
        return files;
    }
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::syncfs(fd);
    ::close(fd);
    return files;
}

void benchExportAll(const QString& cli, const QString& dir, int rows, int rounds) {
    const QString program = dir + QStringLiteral("/export%1").arg(rows);
    QDir().mkpath(program);
    const QString db = program + "/Trelvane.db";
    bench::BuildRealisticStore(db, rows);
    const QString deploy = program + "/deploy", floor = program + "/floor";
    const std::vector<std::string> ours = {str(cli),    "export",        "--all",     "--out-dir",
                                           str(deploy), "--program-dir", str(program)};
    Run("cat " + Quoted(db) + " > /dev/null");
    std::vector<double> tOurs, tFloor, tSafe, cOurs, cFloor, cSafe;
    std::vector<double> peaks;
    int oursFiles = 0, floorFiles = 0;
    const auto clean = [&] {
        QDir(deploy).removeRecursively();
        QDir(floor).removeRecursively();
        QDir(program + "/FS").removeRecursively();
        QDir().mkpath(floor);
        ::sync(); // each run starts with nothing of the last one left to write back
    };
    const auto floorRun = [&](bool safe, std::vector<double>& t, std::vector<double>& c) {
        const auto t0 = Clock::now();
        const double c0 = selfCpu();
        floorFiles = floorExport(db, floor, safe);
        t.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        c.push_back(selfCpu() - c0);
    };
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            clean();
            const int which = (round + turn) % 3;
            if (which == 0) {
                const ChildRun r = spawn(ours);
                tOurs.push_back(r.wall);
                cOurs.push_back(r.cpu);
                peaks.push_back(double(r.peakKiB));
                oursFiles = int(QDir(deploy).entryList(QDir::Files).size());
            } else {
                floorRun(which == 2, which == 2 ? tSafe : tFloor, which == 2 ? cSafe : cFloor);
            }
        }
    }
    clean();
    if (oursFiles != floorFiles) {
        std::fprintf(stderr, "export --all wrote %d files, the floor %d\n", oursFiles, floorFiles);
        std::exit(1);
    }
    const bench::Spread o = bench::SpreadOf(tOurs), f = bench::SpreadOf(tFloor);
    std::printf("export --all, %d realistic rows, %d scripts written, s: median [lowest-highest] "
                "of %d alternating runs:\n",
                rows, oursFiles, rounds);
    std::printf("  key scan + scripts streamed + plain writes + one syncfs      %s   (floor)\n",
                qPrintable(bench::SpreadText(f)));
    std::printf("  the same with the program's writer in place of plain writes  %s\n",
                qPrintable(bench::SpreadText(bench::SpreadOf(tSafe))));
    std::printf("  trelvane-cli export --all                                    %s\n",
                qPrintable(bench::SpreadText(o)));
    const bench::Spread oc = bench::SpreadOf(cOurs), fc = bench::SpreadOf(cFloor);
    const bench::Spread s = bench::SpreadOf(tSafe), sc = bench::SpreadOf(cSafe);
    std::printf("  processor time: floor %s, with the writer %s, trelvane-cli %s\n",
                qPrintable(bench::SpreadText(fc)), qPrintable(bench::SpreadText(sc)),
                qPrintable(bench::SpreadText(oc)));
    std::printf("  ratio of medians %.2f by wall clock, %.2f by processor time (target <= 1.3); "
                "to the floor with the writer %.2f and %.2f; peak memory %.1f MiB\n\n",
                o.median / f.median, oc.median / fc.median, o.median / s.median,
                oc.median / sc.median, bench::SpreadOf(peaks).median / 1024);
}

} // namespace

int main(int argc, char** argv) {
    QString only;
    bool quick = false;
    QString cli = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).path() + "/trelvane-cli";
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "expand" || arg == "list" || arg == "export")
            only = arg;
        else if (arg == "--quick")
            quick = true;
        else
            cli = arg;
    }
    if (!QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "no trelvane-cli at %s\n", qPrintable(cli));
        return 2;
    }
    QTemporaryDir dir(QDir::tempPath() + "/cli_bench-XXXXXX");
    if (only.isEmpty() || only == "expand")
        benchExpand(cli, dir.path());
    if (only.isEmpty() || only == "list")
        benchList(cli, dir.path());
    if (only.isEmpty() || only == "export") {
        benchExportAll(cli, dir.path(), 10000, 9);
        if (!quick)
            benchExportAll(cli, dir.path(), 100000, 3);
    }
    return 0;
}
