// trelvane-cli build over what may already stand at the store's path: a store that a writer
// left half-written, one that another process holds, and the permissions it ends up with; and a
// build stopped by a signal.

#include "tests/cli_fixture.h"
#include "tests/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>
#include <sys/stat.h>

using namespace tvtest;

namespace {

const QByteArray ManifestHead = "{\"format\": \"trelvane-fs_scripts 1\",\n\"rows\": [\n";

// The folder src/ with a manifest of two rows, the one the tests build.
void writeSource(const TempFolder& folder) {
    QDir().mkpath(folder.file("src"));
    WriteBytes(folder.file("src/fs_scripts.json"),
               ManifestHead +
                   "{\"id\": 1, \"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": \"a\"},\n"
                   "{\"id\": 2, \"mnemocode\": \"B\", \"its_lib\": 0, \"fs_script\": \"b\"}\n"
                   "]}\n");
}

const QByteArray BuiltList = "npp\tmnemocode\tits_lib\tid\n"
                             "\tA\tTrue\t1\n"
                             "\tB\tFalse\t2\n";

// The old store: three rows, none of them the manifest's.
void makeOldStore(const QString& path) {
    MakeStore(path, {{1, "Old1", 0, "x"}, {2, "Old2", 0, "y"}, {3, "Old3", 1, "z"}});
}

// Names in the folder that start with a dot: a temporary left behind.
QStringList hiddenEntries(const QString& folder) {
    QStringList hidden;
    for (const QString& name : Entries(folder)) {
        if (name.startsWith(u'.'))
            hidden << name;
    }
    return hidden;
}

// The permission bits in octal, as chmod takes them.
QString modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.toUtf8().constData(), &st), 0) << path.toStdString();
    return QString::number(st.st_mode & 07777, 8);
}

// A writer that commits in WAL mode and never checkpoints: its frames stay in the -wal. The
// store's pages are not of the default size, which a store in WAL mode keeps for good.
const QByteArray WalWriter = "PRAGMA page_size = 1024; VACUUM;\n"
                             "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;\n"
                             "UPDATE fs_scripts SET mnemocode = 'Stale';\n";

// A writer inside a transaction larger than its cache: pages spill into the file, the originals
// into the journal, which a kill leaves hot.
QByteArray journalWriter(const char* mode) {
    return "PRAGMA journal_mode = " + QByteArray(mode) +
           "; PRAGMA cache_size = 5;\n"
           "BEGIN;\n"
           "UPDATE fs_scripts SET mnemocode = 'Torn';\n"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)\n"
           "INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script)\n"
           "  SELECT i, 'Torn' || i, 0, hex(randomblob(3000)) FROM n;\n";
}

} // namespace

// Whatever a killed writer left beside the old store, or beside a file at its path, the built
// store holds the manifest's rows alone, for the command line and the sqlite3 shell alike.
TEST(CliBuildOver, WhatAKilledWriterLeftNeverReachesTheNewStore) {
    enum Then { StoreKept, StoreOverwritten, StoreRemoved };
    const struct {
        const char* name;
        QByteArray writer;
        const char* left; // the file the kill leaves beside the store
        Then then;
    } cases[] = {
        {"committed frames in the WAL", WalWriter, "-wal", StoreKept},
        {"a hot rollback journal", journalWriter("DELETE"), "-journal", StoreKept},
        {"a hot persistent journal", journalWriter("PERSIST"), "-journal", StoreKept},
        {"a WAL beside a file that is no store", WalWriter, "-wal", StoreOverwritten},
        {"a journal where the store was removed", journalWriter("DELETE"), "-journal",
         StoreRemoved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeSource(folder);
        const QString store = folder.file("s.db");
        makeOldStore(store);
        ShellSession(store, c.writer).kill();
        ASSERT_GT(QFileInfo(store + c.left).size(), 0);
        if (c.then == StoreOverwritten)
            WriteBytes(store, "not a store");
        if (c.then == StoreRemoved)
            QFile::remove(store);

        QStringList args = {"build", folder.file("src"), "-o", store};
        if (c.then != StoreRemoved)
            args << "--force";
        const CliRun build = RunCli(args, folder.path());
        EXPECT_EQ(build.exitCode, 0);
        EXPECT_EQ(build.err.toStdString(), "");
        EXPECT_EQ(hiddenEntries(folder.path()), QStringList());

        const CliRun list = RunCli({"list", "--store", store}, folder.path());
        EXPECT_EQ(list.out.toStdString(), BuiltList.toStdString());
        EXPECT_EQ(list.err.toStdString(), "");
        const ShellResult shell = RunShell(
            store, "PRAGMA integrity_check; SELECT id, mnemocode FROM fs_scripts ORDER BY id;");
        EXPECT_EQ(shell.out, "ok\n1|A\n2|B\n");
        EXPECT_EQ(shell.err, "");
    }
}

// A store that another process holds is not replaced: the build fails with the engine's word
// for it, leaves the store as it was, and leaves no temporary.
TEST(CliBuildOver, AStoreAnotherProcessHoldsIsRefused) {
    const struct {
        const char* name;
        QByteArray holder;
    } cases[] = {
        {"a write transaction", "BEGIN EXCLUSIVE;"},
        {"a reader in exclusive locking mode, as the window reads",
         "PRAGMA locking_mode = EXCLUSIVE; SELECT count(*) FROM fs_scripts;"},
        {"a store in WAL mode held in exclusive locking mode",
         "PRAGMA journal_mode = WAL; PRAGMA locking_mode = EXCLUSIVE;\n"
         "SELECT count(*) FROM fs_scripts;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeSource(folder);
        const QString store = folder.file("s.db");
        makeOldStore(store);
        const CliRun before = RunCli({"list", "--store", store}, folder.path());
        ShellSession holder(store, c.holder);
        const QString hash = Sha256(store);

        const CliRun build =
            RunCli({"build", folder.file("src"), "-o", store, "--force"}, folder.path());
        EXPECT_EQ(build.exitCode, 1);
        EXPECT_EQ(build.err.toStdString(),
                  ("trelvane-cli: " + EnginePrefix + "database is locked.\n").toStdString());
        EXPECT_EQ(hiddenEntries(folder.path()), QStringList());
        EXPECT_EQ(Sha256(store), hash);

        holder.end();
        EXPECT_EQ(RunCli({"list", "--store", store}, folder.path()).out, before.out);
    }
}

// A new store gets the permissions the umask gives a new file; a replaced one keeps its own.
TEST(CliBuildOver, PermissionsOfTheStore) {
    enum Old { None, Store, NoStore };
    const struct {
        const char* name;
        Old old;
        mode_t oldMode;
        QByteArray umask;
        mode_t mode;
    } cases[] = {
        {"a new store, umask 022", None, 0, "022", 0644},
        {"a new store, umask 027", None, 0, "027", 0640},
        {"over a store", Store, 0644, "077", 0644},
        {"over a file that is no store", NoStore, 0604, "022", 0604},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        writeSource(folder);
        const QString store = folder.file("s.db");
        if (c.old == Store)
            makeOldStore(store);
        if (c.old == NoStore)
            WriteBytes(store, "not a store");
        if (c.old != None) {
            ASSERT_EQ(::chmod(store.toUtf8().constData(), c.oldMode), 0);
        }
        QList<QByteArray> args = {"build", folder.file("src").toUtf8(), "-o", store.toUtf8()};
        if (c.old != None)
            args << "--force";
        const CliRun build = RunCliBytes(args, folder.path(), "umask " + c.umask);
        EXPECT_EQ(build.exitCode, 0) << build.err.toStdString();
        EXPECT_EQ(modeOf(store), QString::number(c.mode, 8));
        EXPECT_EQ(RunCli({"list", "--store", store}, folder.path()).out, BuiltList);
    }
}

// Ctrl-C, SIGTERM or SIGHUP while a build runs: the program ends by that signal, its temporary
// goes with it, and the old store stays byte for byte.
TEST(CliBuildOver, AStopSignalTakesTheTemporaryAlong) {
    TempFolder source;
    QDir().mkpath(source.file("src"));
    // Enough to write that the build is still filling its temporary when the signal comes.
    WriteBytes(source.file("src/big.pas"), QByteArray(128 * 1024, 'x'));
    QByteArray rows = ManifestHead;
    constexpr int Rows = 500;
    for (int i = 1; i <= Rows; ++i)
        rows += "{\"mnemocode\": \"S" + QByteArray::number(i) +
                "\", \"its_lib\": 0, \"fs_script\": {\"file\": \"big.pas\"}}" +
                (i < Rows ? ",\n" : "\n");
    WriteBytes(source.file("src/fs_scripts.json"), rows + "]}\n");

    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        const QString store = folder.file("s.db");
        makeOldStore(store);
        const QString hash = Sha256(store);

        QProcess child;
        child.setChildProcessModifier([] {
            // Whatever the test runner ignores, the program starts as a shell would start it.
            for (const int s : {SIGINT, SIGTERM, SIGHUP})
                std::signal(s, SIG_DFL);
        });
        child.start(CliPath(), {"build", source.file("src"), "-o", store, "--force"});
        ASSERT_TRUE(child.waitForStarted());
        while (hiddenEntries(folder.path()).isEmpty() && !child.waitForFinished(1)) {
        }
        ASSERT_EQ(child.state(), QProcess::Running) << "the build ended before the signal";
        ASSERT_EQ(::kill(pid_t(child.processId()), signal), 0);
        ASSERT_TRUE(child.waitForFinished(120000));

        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(child.exitCode(), signal);
        EXPECT_EQ(hiddenEntries(folder.path()), QStringList());
        EXPECT_EQ(Entries(folder.path()), QStringList{"s.db"});
        EXPECT_EQ(Sha256(store), hash);
    }
}
