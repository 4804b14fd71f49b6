#include "core/env_vars.h"
#include "store/script_rows.h"
#include "tests/store_fixture.h"

#include <QDir>
#include <cstdio>
#include <optional>

using namespace tvtest;
using tv::store::Query;

namespace {

const QList<ScriptRow> SomeRows = {
    {1, "Lib_A", 1, "text A"},
    {2, "Main", 0, "uses\r\n  ${Lib_A};\r\nbegin end."},
    {3, "Lib_B", 1, "text B"},
};

} // namespace

using StoreConnection = StoreTest;

TEST_F(StoreConnection, MissingFileIsCreatedEmptyAndTheListReportsTheMissingTable) {
    const QString missing = EnginePrefix + "no such table: fs_scripts";
    EXPECT_EQ(ErrorOf([&] { store->qScr.open(); }), missing);
    EXPECT_TRUE(Exists(dbPath));
    EXPECT_EQ(QFileInfo(dbPath).size(), 0);
    EXPECT_TRUE(store->FDConn.connected());
    EXPECT_FALSE(store->qScr.active());
    EXPECT_EQ(ErrorOf([&] { store->qScr.open(); }), missing);
}

// What stands at the path fails the connect; the connection stays closed and tries anew.
TEST_F(StoreConnection, AFailedConnectStaysClosedAndTheNextOpeningRetries) {
    struct Case {
        std::function<void(const QString&)> place;
        QString message;
    };
    const Case cases[] = {
        {[](const QString& p) { QDir().mkpath(p); }, EnginePrefix + "unable to open database file"},
        {[](const QString& p) { WriteBytes(p, QByteArray(4096, 'x')); },
         EnginePrefix + "file is not a database"},
    };
    for (const Case& c : cases) {
        store.reset();
        QDir(dbPath).removeRecursively();
        QFile::remove(dbPath);
        c.place(dbPath);
        newStore();
        EXPECT_EQ(ErrorOf([&] { store->qScr.open(); }), c.message);
        EXPECT_FALSE(store->FDConn.connected());
        EXPECT_FALSE(store->qScr.active());

        QDir(dbPath).removeRecursively();
        QFile::remove(dbPath);
        makeStore(SomeRows);
        store->qScr.open();
        EXPECT_TRUE(store->FDConn.connected());
        EXPECT_EQ(store->qScr.recordCount(), 3);
        store->qScr.close();
    }
}

// Without a program folder the path would be relative: nothing is opened or created in
// whatever the current directory is.
TEST_F(StoreConnection, ARelativePathIsNeverOpened) {
    TempFolder cwd;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    for (const QString& path : {QString(), QStringLiteral("Trelvane.db")}) {
        store->FDConn.setBeforeConnect([&](tv::store::Connection& Sender) {
            Sender.params().setValue(QStringLiteral("Database"), path);
        });
        EXPECT_EQ(ErrorOf([&] { store->qScr.open(); }),
                  EnginePrefix + "unable to open database file");
        EXPECT_FALSE(store->FDConn.connected());
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(Entries(cwd.path()).isEmpty());
}

TEST_F(StoreConnection, BeforeConnectPutsTheFileIntoTheProgramsFolder) {
    tv::LineList envVars(tv::EnvVars_Defaults());
    tv::EnvVars_Init(envVars, dir.file("Trelvane"));
    makeStore(SomeRows);
    tv::store::ScriptStore own(&notifier); // its own before-connect rule
    own.qScr.open();
    EXPECT_EQ(own.FDConn.params().valueOf(u"Database"), QDir::toNativeSeparators(dbPath));
    EXPECT_EQ(own.FDConn.params().valueOf(u"DriverID"), "SQLite");
    EXPECT_EQ(own.qScr.recordCount(), 3);
}

TEST_F(StoreConnection, NothingIsOpenedBeforeAQueryOpens) {
    EXPECT_FALSE(store->FDConn.connected());
    EXPECT_FALSE(Exists(dbPath));
}

// Also after the list's key scan and the command line's walk, each of which reads with a small
// cache of its own.
TEST_F(StoreConnection, EngineSettingsAfterConnecting) {
    makeStore(SomeRows);
    store->qScr.open();
    EXPECT_EQ(tv::store::ReadScriptRows(store->FDConn).size(), 3u);
    const std::pair<const char*, const char*> settings[] = {
        {"cache_size", "10000"},    {"locking_mode", "exclusive"}, {"synchronous", "0"},
        {"journal_mode", "delete"}, {"foreign_keys", "1"},
    };
    Query q("q", &store->FDConn);
    for (const auto& [pragma, value] : settings) {
        q.sql().setText(QStringLiteral("PRAGMA ") + pragma);
        q.open();
        EXPECT_EQ(q.field(0).asString(), value) << pragma;
        q.close();
    }
}

TEST_F(StoreConnection, AWriteLockOfAnotherProcessFailsTheReadAtOnce) {
    makeStore(SomeRows);
    LockHolder other(dbPath);
    EXPECT_EQ(ErrorOf([&] { store->qScr.open(); }), EnginePrefix + "database is locked");
    EXPECT_FALSE(store->FDConn.connected());
    other.release();
    store->qScr.open();
    EXPECT_EQ(store->qScr.recordCount(), 3);
}

// From the first read on the file stays locked for writers, even with the list closed again.
TEST_F(StoreConnection, AnotherProcessCanReadButCannotCommitWhileConnected) {
    makeStore(SomeRows);
    const QString insert = "INSERT INTO fs_scripts (npp) VALUES (9);";
    store->qScr.open();
    for (int pass = 0; pass < 2; ++pass) {
        const ShellResult read = RunShell(dbPath, "SELECT count(*) FROM fs_scripts;");
        EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
        EXPECT_EQ(read.out.trimmed(), "3");
        const ShellResult write = RunShell(dbPath, insert);
        EXPECT_NE(write.exitCode, 0);
        EXPECT_TRUE(write.err.contains("database is locked")) << write.err.toStdString();
        store->qScr.close();
    }
    store.reset(); // the end of the run
    EXPECT_EQ(RunShell(dbPath, insert).exitCode, 0);
}

// Opening, scrolling and lookups never change a stored byte, whatever the journal mode;
// a WAL file stays in WAL mode.
TEST_F(StoreConnection, StoredBytesNeverChange) {
    for (const char* mode : {"DELETE", "WAL"}) {
        store.reset();
        QFile::remove(dbPath);
        ExecSql(dbPath, QStringLiteral("PRAGMA journal_mode=%1;").arg(mode));
        QList<ScriptRow> rows;
        for (int i = 0; i < 120; ++i)
            rows.append(
                {i, QStringLiteral("Lib_%1").arg(i), i % 2, QStringLiteral("text %1").arg(i)});
        makeStore(rows);
        const QString before = Sha256(dbPath);

        newStore();
        store->qScr.open();
        store->qScr.setCurrentRow(7);
        while (store->qScr.canFetchMore())
            store->qScr.fetchMore();
        store->qScr.setCurrentRow(110);
        EXPECT_EQ(store->loadLibrary("lib_1"), "text 1");
        EXPECT_EQ(store->loadLibrary("nope"), "");
        store->qScr.close();
        store->qScr.open();
        store.reset();

        EXPECT_EQ(Sha256(dbPath), before) << mode;
        const QByteArray header = ReadBytes(dbPath).left(20);
        EXPECT_EQ(int(header[18]), std::string(mode) == "WAL" ? 2 : 1) << mode;
    }
}

// Another file put at the path (a store built and renamed over it) or none: while the list is
// open, or a read transaction is, rows and lookups come from the file the connection opened;
// once it is idle, the next statement connects anew to what is there.
TEST_F(StoreConnection, AFileReplacedAtThePathIsReadOnceTheConnectionIsIdle) {
    struct Case {
        const char* name;
        bool replaced; // otherwise removed
        bool reading;
    };
    const Case cases[] = {
        {"renamed over, the list open", true, false},
        {"renamed over, in a read transaction", true, true},
        {"removed, the list open", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.reset();
        QFile::remove(dbPath);
        makeStore(SomeRows);
        newStore();
        std::optional<tv::store::ScriptStore::Reading> reading;
        if (c.reading)
            reading.emplace(*store);
        store->qScr.open();
        const QString other = dir.file("other.db");
        if (c.replaced) {
            MakeStore(other, {{1, "Lib_A", 1, "new A"}});
            ASSERT_EQ(std::rename(other.toUtf8().constData(), dbPath.toUtf8().constData()), 0);
        } else {
            QFile::remove(dbPath);
        }
        while (store->qScr.canFetchMore())
            store->qScr.fetchMore();
        EXPECT_EQ(store->qScr.recordCount(), 3);
        EXPECT_EQ(store->loadLibrary("lib_b"), "text B");
        store->qScr.close();
        if (c.reading) {
            EXPECT_EQ(store->loadLibrary("lib_b"), "text B");
        }
        reading.reset();

        if (c.replaced) {
            EXPECT_EQ(store->loadLibrary("lib_a"), "new A");
            store->qScr.open();
            EXPECT_EQ(store->qScr.recordCount(), 1);
            store->qScr.close();
        } else {
            EXPECT_EQ(ErrorOf([&] { store->qScr.open(); }),
                      EnginePrefix + "no such table: fs_scripts");
            EXPECT_TRUE(Exists(dbPath));
        }
    }
}
