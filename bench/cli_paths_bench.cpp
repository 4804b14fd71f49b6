// trelvane-cli's store commands as a user runs them, from start to exit, each beside the sqlite3
// shell doing the same necessary work, both as processes in alternating rounds, on the realistic
// store of 100,000 rows (--million adds 1,000,000; --rows N replaces 100,000):
//
// - list, into a file and into a pipe, against the shell printing the same four columns in the
//   same order;
// - check against the shell reading and counting every script;
// - dump against the shell writing every script with writefile(), the other columns as JSON,
//   and one sync of the file system; a dump over an earlier dump beside it;
// - export --all against the shell writing the same scripts with writefile() and one sync; and
//   against the same files written through the program's own safe writer (this benchmark's
//   --safe-export, a process too), which shows what the writer's promises cost;
// - build of a dump against the shell filing the manifest's rows and files (json_each,
//   readfile) into the same table in one transaction, and one sync;
// - check on stores shaped for its cycle search (200,000 libraries naming nothing, chains of
//   20,000 libraries open and closed), beside the same rows as plain scripts.
// Each side's peak memory is its process's own (see launch.cpp).
//
//   cli_paths_bench [list|check|dump|export|build|cycles]... [--rows N] [--million] [--dir DIR]
//                   [--out DIR] [--rounds N] [PATH-OF-trelvane-cli]
//       (default: every command, the trelvane-cli beside this program; --dir keeps the stores;
//        --out: where the commands write, beside the stores by default; a disk that discards
//        freed blocks at once can take minutes to delete a dump between rounds)

#include "bench/harness.h"
#include "bench/realistic_store.h"
#include "bench/safe_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using bench::Quoted;
using bench::RunProcess;
using bench::Sample;
using bench::Side;

struct Run {
    QString cli;
    bench::RealisticStore store;
    QString work; // a fresh folder for this size's outputs
    int rounds = 5;
    std::string cliQ() const { return Quoted(cli); }
    std::string storeQ() const { return Quoted(store.path); }
};

// Empties a folder and flushes the file system, so that each run starts with nothing of the
// last one left to write back.
void Fresh(const QString& folder) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    RunProcess("sync -f " + Quoted(folder));
}

QString Title(const char* what, const Run& r) {
    return QStringLiteral("%1, %2 rows").arg(QLatin1String(what)).arg(r.store.rows);
}

QString Target(const char* ratio) {
    return QStringLiteral(" (target: at most %1 times the floor)").arg(QLatin1String(ratio));
}

// The list's order as the shell gives it, against the program's (its header line aside): the
// comparison is fair only when both print the same rows.
void CompareListOrder(const Run& r, const std::string& ours, const std::string& shell) {
    const QString a = r.work + "/list-ours.txt", b = r.work + "/list-shell.txt";
    RunProcess(ours, a.toStdString());
    RunProcess(shell, b.toStdString());
    QFile fa(a), fb(b);
    fa.open(QIODevice::ReadOnly);
    fb.open(QIODevice::ReadOnly);
    QList<QByteArray> la = fa.readAll().split('\n'), lb = fb.readAll().split('\n');
    if (!la.isEmpty())
        la.removeFirst();
    bool same = la.size() == lb.size();
    for (qsizetype i = 0; same && i < la.size(); ++i)
        same = la[i].split('\t').value(3) == lb[i].split('\t').value(3);
    if (!same)
        std::printf("  (list: the program's rows are not the shell's, in number or order)\n");
}

void List(const Run& r) {
    const std::string ours =
        r.cliQ() + " list --store " + r.storeQ() + " --program-dir " + Quoted(r.work);
    const std::string shell =
        "sqlite3 -separator '\t' " + r.storeQ() +
        " 'select npp, mnemocode, its_lib, id from fs_scripts order by npp, rowid'";
    CompareListOrder(r, ours, shell);
    const std::string file = (r.work + "/list.txt").toStdString();
    for (const bool pipe : {false, true}) {
        const std::string tail = pipe ? " | cat > /dev/null" : " > " + file;
        std::vector<Side> sides = {
            {"sqlite3 shell, the four columns in the same order",
             [&] { return RunProcess(shell + tail); }},
            {"trelvane-cli list", [&] { return RunProcess(ours + tail); }},
        };
        bench::Alternate(sides, r.rounds + 2);
        bench::PrintSides(Title(pipe ? "list into a pipe" : "list into a file", r) + Target("1.2"),
                          sides, 0);
    }
}

void Check(const Run& r) {
    std::vector<Side> sides = {
        {"sqlite3 shell, count(*) and sum(length(fs_script))",
         [&] {
             return RunProcess("sqlite3 " + r.storeQ() +
                               " 'select count(*), sum(length(fs_script)) from fs_scripts'");
         }},
        // Exit status 1 is a finding, not a failure.
        {"trelvane-cli check",
         [&] {
             return RunProcess(r.cliQ() + " check --store " + r.storeQ() + " --program-dir " +
                                   Quoted(r.work),
                               "/dev/null", {0, 1});
         }},
    };
    bench::Alternate(sides, r.rounds);
    bench::PrintSides(Title("check", r) + Target("1.5"), sides, 0);
}

// The shell's dump: every script as a file by writefile(), the other columns as JSON, a sync.
std::string ShellDump(const Run& r, const QString& out) {
    return "sqlite3 -readonly " + r.storeQ() + " '.mode json' " +
           Quoted(".once " + out + "/fs_scripts.json") +
           " 'select id, npp, mnemocode, mnemocode_lc, its_lib from fs_scripts order by id' "
           "'.mode list' " +
           Quoted("select sum(writefile('" + out +
                  "/' || mnemocode || '.pas', fs_script)) from fs_scripts") +
           " > /dev/null && sync -f " + Quoted(out);
}

std::string Dump(const Run& r, const QString& out) {
    return r.cliQ() + " dump --store " + r.storeQ() + " --program-dir " + Quoted(r.work) +
           " --out-dir " + Quoted(out);
}

void DumpCommand(const Run& r) {
    const QString fresh = r.work + "/dump", over = r.work + "/dump-over",
                  floor = r.work + "/dump-floor";
    Fresh(over);
    RunProcess(Dump(r, over));
    std::vector<Side> sides = {
        {"sqlite3 shell, writefile() + .mode json + sync -f",
         [&] { return RunProcess(ShellDump(r, floor)); }, [&] { Fresh(floor); }},
        {"trelvane-cli dump into a new folder", [&] { return RunProcess(Dump(r, fresh)); },
         [&] { Fresh(fresh); }},
        {"trelvane-cli dump over an earlier dump", [&] { return RunProcess(Dump(r, over)); },
         [&] { RunProcess("sync -f " + Quoted(over)); }},
    };
    bench::Alternate(sides, r.rounds);
    bench::PrintSides(Title("dump", r) +
                          QStringLiteral(" (target: its peak memory the same at every size)"),
                      sides, 0);
    QDir(floor).removeRecursively();
    QDir(over).removeRecursively();
}

void Export(const Run& r) {
    const QString out = r.work + "/export", floor = r.work + "/export-floor",
                  safe = r.work + "/export-safe", program = r.work + "/program";
    const std::string shell =
        "sqlite3 -readonly " + r.storeQ() + " " +
        Quoted("select sum(writefile('" + floor +
               "/' || mnemocode || '.pas', fs_script)) from fs_scripts where id > 0 and its_lib "
               "is not 1") +
        " > /dev/null && sync -f " + Quoted(floor);
    const std::string ours = r.cliQ() + " export --all --store " + r.storeQ() + " --out-dir " +
                             Quoted(out) + " --program-dir " + Quoted(program);
    const std::string writer = Quoted(bench::Beside(QStringLiteral("cli_paths_bench"))) +
                               " --safe-export " + r.storeQ() + " " + Quoted(safe);
    std::vector<Side> sides = {
        {"sqlite3 shell, writefile() + sync -f", [&] { return RunProcess(shell); },
         [&] { Fresh(floor); }},
        {"the same files through the program's safe writer", [&] { return RunProcess(writer); },
         [&] { Fresh(safe); }},
        {"trelvane-cli export --all", [&] { return RunProcess(ours); },
         [&] {
             QDir(program).removeRecursively();
             Fresh(out);
         }},
    };
    bench::Alternate(sides, r.rounds);
    bench::PrintSides(Title("export --all", r) + Target("1.5"), sides, 0);
    std::printf("  files written: trelvane-cli %lld, the shell %lld\n",
                qlonglong(QDir(out).entryList(QDir::Files).size()),
                qlonglong(QDir(floor).entryList(QDir::Files).size()));
    for (const QString& folder : {out, floor, safe, program})
        QDir(folder).removeRecursively();
}

void Build(const Run& r) {
    const QString dump = r.work + "/build-from", built = r.work + "/built.db",
                  floorBuilt = r.work + "/built-floor.db", sql = r.work + "/build-floor.sql";
    Fresh(dump);
    RunProcess(Dump(r, dump));
    QFile file(sql);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(
            QStringLiteral("PRAGMA journal_mode = OFF;\nPRAGMA synchronous = OFF;\n%2;\nBEGIN;\n"
                           "INSERT INTO fs_scripts (id, npp, mnemocode, mnemocode_lc, its_lib, "
                           "fs_script) SELECT r.value ->> 'id', r.value ->> 'npp', r.value ->> "
                           "'mnemocode', r.value ->> 'mnemocode_lc', r.value ->> 'its_lib', "
                           "CAST(readfile('%1/' || (r.value -> 'fs_script' ->> 'file')) AS TEXT) "
                           "FROM json_each(readfile('%1/fs_scripts.json'), '$.rows') AS r;\n"
                           "COMMIT;\n")
                .arg(dump, QLatin1String(tvtest::StandardTable))
                .toUtf8()) < 0)
        std::exit(1);
    file.close();
    std::vector<Side> sides = {
        {"sqlite3 shell, json_each + readfile + sync -f",
         [&] {
             return RunProcess("sqlite3 " + Quoted(floorBuilt) + " < " + Quoted(sql) +
                               " > /dev/null && sync -f " + Quoted(floorBuilt));
         },
         [&] { QFile::remove(floorBuilt); }},
        {"trelvane-cli build of a dump",
         [&] { return RunProcess(r.cliQ() + " build " + Quoted(dump) + " -o " + Quoted(built)); },
         [&] { QFile::remove(built); }},
    };
    bench::Alternate(sides, r.rounds);
    bench::PrintSides(Title("build", r), sides, 0);
    QDir(dump).removeRecursively();
    QFile::remove(built);
    QFile::remove(floorBuilt);
}

// Stores of another shape, beside the realistic one: the cycle search's worst cases. `chain`
// 0: no library names another; else each of the first `chain` names the next, the last the
// first when closed.
QString CycleStore(const QString& folder, const char* name, int rows, bool library, int chain,
                   bool closed) {
    const QString path = folder + u'/' + QLatin1String(name) + QStringLiteral(".db");
    if (QFile::exists(path))
        return path;
    // Renamed once whole, so that a run stopped halfway leaves nothing a later run would take.
    const QString part = path + QStringLiteral(".part");
    bench::WriteStore(part, rows, [&](int i) {
        QString script = QStringLiteral("unit L%1;\r\nbegin\r\nend.\r\n").arg(i);
        if (chain > 0 && (i + 1 < chain || closed))
            script = QStringLiteral("unit L%1;\r\n%2\r\nbegin\r\nend.\r\n")
                         .arg(i)
                         .arg(bench::UsesLines({QStringLiteral("L%1").arg((i + 1) % chain)})
                                  .join(QStringLiteral("\r\n")));
        return tvtest::ScriptRow{i, QStringLiteral("L%1").arg(i), library ? 1 : 0, script};
    });
    QFile::rename(part, path);
    return path;
}

void Cycles(const QString& cli, const QString& folder, int rounds) {
    const auto side = [&](const char* label, const QString& store) {
        return Side{QLatin1String(label), [cli, store] {
                        return RunProcess(Quoted(cli) + " check --quiet --store " + Quoted(store),
                                          "/dev/null", {0, 1});
                    }};
    };
    std::vector<Side> sides = {
        side("200,000 plain scripts (no library)",
             CycleStore(folder, "cycles-plain", 200000, false, 0, false)),
        side("200,000 libraries naming nothing",
             CycleStore(folder, "cycles-libraries", 200000, true, 0, false)),
        side("a chain of 20,000 libraries",
             CycleStore(folder, "cycles-chain", 20000, true, 20000, false)),
        side("a chain of 20,000 libraries, closed",
             CycleStore(folder, "cycles-closed", 20000, true, 20000, true)),
    };
    bench::Alternate(sides, rounds);
    bench::PrintSides(QStringLiteral("check on the cycle search's worst shapes"), sides, 0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--safe-export") == 0)
        return bench::SafeExport(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const bench::Options options = bench::ParseOptions(argc, argv);
    QString cli = bench::Beside(QStringLiteral("trelvane-cli"));
    QStringList commands;
    QString out; // where the commands write: beside the stores unless given
    std::vector<int> sizes = {100000};
    for (int i = 0; i < options.rest.size(); ++i) {
        const QString& arg = options.rest[i];
        if (arg == QLatin1String("--rows") && i + 1 < options.rest.size())
            sizes = {options.rest[++i].toInt()};
        else if (arg == QLatin1String("--out") && i + 1 < options.rest.size())
            out = options.rest[++i];
        else if (QStringList{"list", "check", "dump", "export", "build", "cycles"}.contains(arg))
            commands << arg;
        else
            cli = arg;
    }
    if (!QFileInfo(cli).isExecutable() || sizes.front() <= 0) {
        std::fprintf(
            stderr, "usage: cli_paths_bench [list|check|dump|export|build|cycles]... "
                    "[--rows N] [--million] [--dir DIR] [--out DIR] [--rounds N] [trelvane-cli]\n");
        return 2;
    }
    if (commands.isEmpty())
        commands = {"list", "check", "dump", "export", "build", "cycles"};
    if (options.million)
        sizes.push_back(1000000);
    const QString folder = bench::StoreFolder(options.dir);
    std::printf("%s\n", qPrintable(cli));
    for (const int rows : sizes) {
        if (!out.isEmpty())
            QDir().mkpath(out);
        QTemporaryDir work((out.isEmpty() ? folder : out) + QStringLiteral("/work-XXXXXX"));
        Run r{cli, bench::RealisticStoreIn(folder, {rows}), work.path(),
              options.rounds > 0 ? options.rounds
              : rows >= 1000000  ? 3
                                 : 5};
        std::printf("\n%d rows, %d libraries, %.0f MB\n", rows, int(r.store.libraries.size()),
                    double(QFileInfo(r.store.path).size()) / 1e6);
        RunProcess("cat " + r.storeQ()); // in the page cache for every side alike
        if (commands.contains("list"))
            List(r);
        if (commands.contains("check"))
            Check(r);
        if (commands.contains("dump"))
            DumpCommand(r);
        if (commands.contains("export"))
            Export(r);
        if (commands.contains("build"))
            Build(r);
    }
    if (commands.contains("cycles")) {
        std::printf("\n");
        Cycles(cli, folder, options.rounds > 0 ? options.rounds : 5);
    }
    return 0;
}
