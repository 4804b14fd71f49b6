// trelvane-cli as a pipeline runs it, each figure beside its floor measured in the same run:
//
// - `expand` of a 64 MiB script against one read of the file (cat to /dev/null) and against
//   perl doing the same case-insensitive substitutions and dropping the same trailing blanks
//   (the macros' names are ASCII, so perl's case folding and ours agree); outputs identical.
// - `export --all` over a store of 10,000 rows (1,000 scripts, each naming 10 of 9,000
//   libraries) against one narrow scan of the library keys plus one write of the same files,
//   plainly and as the program writes every file (temporary, fsync, rename).
//
//   cli_bench [expand|export] [PATH-OF-trelvane-cli]   (default: both; the program beside this
//                                                       one)

#include "bench/bench_store.h"
#include "bench/script_text.h"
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
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScripts = 1000;
constexpr int kLibraries = 9000;
constexpr int kRefsPerScript = 10;

double timed(const std::function<void()>& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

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
    best.wall = std::min(best.wall, timed(f));
    best.cpu = std::min(best.cpu, childCpu() - cpu0);
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

std::string quoted(const QString& s) {
    std::string out = "'";
    out += s.toStdString();
    out += '\'';
    return out;
}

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
        vars += " --var " + quoted(v);
    // Into a file through standard output, as perl writes: -o would add the fsync of a safe write.
    const std::string ours =
        quoted(cli) + " expand " + quoted(in) + vars + " > " + quoted(dir + "/ours.txt");
    const std::string perl =
        "perl -CSD -pe 's/[\\x00-\\x20]+\\z//; "
        "s/\\$\\(app_dir\\)/\\/home\\/user\\/programs\\/trelvane\\//gi; "
        "s/\\$\\(scr_dir\\)/FS\\//gi; s/\\$\\(lib_dir\\)/library-of-scripts\\//gi; "
        "$_ .= \"\\n\"' " +
        quoted(in) + " > " + quoted(dir + "/perl.txt");
    const std::string cat = "cat " + quoted(in) + " > /dev/null";

    Cost tCat, tOurs, tPerl;
    run(cat); // the file in the page cache for every contender alike
    for (int round = 0; round < 5; ++round) {
        measure(tCat, [&] { run(cat); });
        measure(tOurs, [&] { run(ours); });
        measure(tPerl, [&] { run(perl); });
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

// --- export --all ---------------------------------------------------------------------------

QString libName(int i) {
    return QStringLiteral("Lib_%1_Библ").arg(i, 5, 10, QChar(u'0'));
}

// 10,000 rows in npp order: a script after every nine libraries, so the keys a scan meets are
// spread through the table.
void makeStore(const QString& path) {
    std::mt19937 rng(7);
    bench::BuildStore(path, kScripts + kLibraries, [&](int i) {
        if (i % 10 == 9) {
            const int n = i / 10;
            QString text = QStringLiteral("#language PascalScript\r\n\r\nuses\r\n");
            for (int k = 0; k < kRefsPerScript; ++k)
                text += QStringLiteral("  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${%1}'%2\r\n")
                            .arg(libName(int(rng() % kLibraries)))
                            .arg(k + 1 == kRefsPerScript ? ';' : ',');
            text += QStringLiteral("\r\nbegin\r\n  ShowMessage('%1');\r\nend.").arg(n);
            return tvtest::ScriptRow{i, QStringLiteral("Script_%1").arg(n, 4, 10, QChar(u'0')), 0,
                                     text};
        }
        const int lib = i - i / 10;
        QString text = QStringLiteral("unit %1;\r\n").arg(libName(lib));
        for (int k = 0; k < 20; ++k)
            text += QStringLiteral("  procedure Шаг%1; begin end;\r\n").arg(k);
        return tvtest::ScriptRow{i, libName(lib), 1, text + QStringLiteral("end.")};
    });
}

struct FileBytes {
    QString name;
    QByteArray bytes;
};

std::vector<FileBytes> filesIn(const QString& folder) {
    std::vector<FileBytes> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files))
        files.push_back({name, readFile(folder + "/" + name)});
    return files;
}

// Each file written once as the program's writer writes every file: a hidden temporary in the
// target's folder, flushed to disk, renamed over the target.
void writeDurably(const QString& path, const QByteArray& bytes) {
    tv::WriteFileReplacing(path, bytes);
}

// One narrow scan of the library keys into a map, then each file written once (durably when
// asked, as the program writes).
double floorRun(const QString& db, const std::vector<FileBytes>& files, const QString& out,
                bool durable) {
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    return timed([&] {
        sqlite3* raw = nullptr;
        bench::Check(sqlite3_open_v2(db.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr),
                     raw, "open");
        sqlite3_stmt* stmt = nullptr;
        bench::Check(sqlite3_prepare_v2(raw,
                                        "SELECT mnemocode_lc, id FROM fs_scripts WHERE its_lib = 1",
                                        -1, &stmt, nullptr),
                     raw, "prepare");
        QHash<QByteArray, qint64> keys;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            keys.insert(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                        sqlite3_column_int64(stmt, 1));
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
        if (keys.size() != kLibraries)
            std::exit(1);
        for (const FileBytes& f : files) {
            if (durable) {
                writeDurably(out + "/" + f.name, f.bytes);
                continue;
            }
            QFile file(out + "/" + f.name);
            if (!file.open(QIODevice::WriteOnly) || file.write(f.bytes) != f.bytes.size())
                std::exit(1);
        }
    });
}

void benchExportAll(const QString& cli, const QString& dir) {
    const QString program = dir + "/program";
    QDir().mkpath(program);
    const QString db = program + "/Trelvane.db";
    makeStore(db);
    const std::string command = quoted(cli) + " export --all --out-dir " + quoted(dir + "/deploy") +
                                " --program-dir " + quoted(program);
    double tOurs = 1e30;
    for (int round = 0; round < 2; ++round) {
        QDir(program + "/FS").removeRecursively();
        QDir(dir + "/deploy").removeRecursively();
        tOurs = std::min(tOurs, timed([&] { run(command); }));
    }
    std::vector<FileBytes> files = filesIn(program + "/FS/lib");
    const std::size_t libraries = files.size();
    for (FileBytes& f : filesIn(dir + "/deploy"))
        files.push_back({"script-" + f.name, std::move(f.bytes)});
    if (files.size() - libraries != std::size_t(kScripts)) {
        std::fprintf(stderr, "export --all wrote %zu scripts\n", files.size() - libraries);
        std::exit(1);
    }
    double tFloor = 1e30, tDurable = 1e30;
    for (int round = 0; round < 5; ++round) {
        tFloor = std::min(tFloor, floorRun(db, files, dir + "/floor", false));
        tDurable = std::min(tDurable, floorRun(db, files, dir + "/floor", true));
    }
    std::printf("export --all, %d rows (%d scripts naming %d of %d libraries each), %zu library "
                "files and %d scripts written:\n",
                kScripts + kLibraries, kScripts, kRefsPerScript, kLibraries, libraries, kScripts);
    std::printf("  key scan + one write of the files  %8.3f s   (floor, best of 5)\n", tFloor);
    std::printf("  the same, each file written durably  %8.3f s   (floor, best of 5: temporary, "
                "fsync, rename)\n",
                tDurable);
    std::printf("  trelvane-cli export --all          %8.3f s   (best of 2)\n", tOurs);
    std::printf("  trelvane-cli / floor = %.1fx; / durable floor = %.2fx (target 1.5)\n",
                tOurs / tFloor, tOurs / tDurable);
}

} // namespace

int main(int argc, char** argv) {
    QString only;
    QString cli = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).path() + "/trelvane-cli";
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == "expand" || arg == "export")
            only = arg;
        else
            cli = arg;
    }
    if (!QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "no trelvane-cli at %s\n", qPrintable(cli));
        return 2;
    }
    QTemporaryDir dir;
    if (only != "export")
        benchExpand(cli, dir.path());
    if (only != "expand")
        benchExportAll(cli, dir.path());
    return 0;
}
