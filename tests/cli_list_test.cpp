// trelvane-cli list, and the store as the command line opens it: read-only, never created,
// never changed, readable while the window holds it.

#include "store/script_store.h"
#include "tests/cli_fixture.h"
#include "tests/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <map>

using namespace tvtest;

namespace {

// Rows in a scrambled npp order with every kind of its_lib, a null npp and a row without a
// real id.
void makeListStore(const QString& path) {
    MakeStore(path, {
                        {3, "Main", 0, "uses"},
                        {1, U16(u"Библ\tиотека"), 1, "lib"},
                        {2, "Null_Lib", QVariant(), "x"},
                        {QVariant(), "No_Npp", "true", "y"},
                        {5, "Two", 2, "z"},
                    });
    ExecSql(path, "INSERT INTO fs_scripts (npp, mnemocode, its_lib, id, fs_script, mnemocode_lc) "
                  "VALUES (4, 'Minus', 0, -7, 'm', 'minus')");
}

const QByteArray ListText = "npp\tmnemocode\tits_lib\tid\n"
                            "\tNo_Npp\tTrue\t4\n"
                            "1\t\xD0\x91\xD0\xB8\xD0\xB1\xD0\xBB\\t\xD0\xB8\xD0\xBE\xD1\x82\xD0\xB5"
                            "\xD0\xBA\xD0\xB0\tTrue\t2\n"
                            "2\tNull_Lib\t\t3\n"
                            "3\tMain\tFalse\t1\n"
                            "4\tMinus\tFalse\t-7\n"
                            "5\tTwo\tTrue\t5\n";

const QByteArray EngineError = "trelvane-cli: " + EnginePrefix.toUtf8();

} // namespace

TEST(CliList, Table) {
    const std::vector<CliCase> cases = {
        {"the store in the program folder, rows in npp order, nulls first",
         {"list", "--program-dir", "{dir}"},
         {},
         {},
         0,
         ListText,
         "",
         {{"*", "Trelvane.db"}}},
        {"--store names the file",
         {"list", "--store", "Trelvane.db", "--program-dir", "{dir}elsewhere"},
         {},
         {},
         0,
         ListText,
         ""},
        {"a missing store is an error and is not created",
         {"list", "--program-dir", "{dir}", "--store", "{dir}none.db"},
         {},
         {},
         1,
         "",
         EngineError + "unable to open database file.\n",
         {{"*", "Trelvane.db"}}},
    };
    RunCliCases(cases, [](const QString& dir) { makeListStore(dir + "Trelvane.db"); });
}

TEST(CliList, Json) {
    TempFolder folder;
    makeListStore(folder.file("Trelvane.db"));
    const CliRun run = RunCli({"list", "--json", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    const QJsonArray rows = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toObject(),
              (QJsonObject{
                  {"npp", QJsonValue()}, {"mnemocode", "No_Npp"}, {"its_lib", true}, {"id", 4}}));
    EXPECT_EQ(rows[1].toObject()["mnemocode"].toString(), U16(u"Библ\tиотека"));
    EXPECT_EQ(
        rows[2].toObject(),
        (QJsonObject{{"npp", 2}, {"mnemocode", "Null_Lib"}, {"its_lib", QJsonValue()}, {"id", 3}}));
    EXPECT_EQ(rows[4].toObject(),
              (QJsonObject{{"npp", 4}, {"mnemocode", "Minus"}, {"its_lib", false}, {"id", -7}}));
    // Written as it is read, in the bytes of the whole document, an empty list too.
    EXPECT_EQ(run.out, QJsonDocument(rows).toJson(QJsonDocument::Indented));
    ExecSql(folder.file("Trelvane.db"), "DELETE FROM fs_scripts");
    EXPECT_EQ(RunCli({"list", "--json", "--program-dir", folder.path()}, folder.path()).out,
              QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented));
}

// list reads npp, mnemocode, its_lib and id alone, never a script, also through the sort: here
// reading any row's script fails, as the whole-row statement does.
TEST(CliList, NeverReadsTheScripts) {
    TempFolder folder;
    const QString db = folder.file("Trelvane.db");
    ExecSql(db, "CREATE TABLE fs_scripts (npp INTEGER, mnemocode VARCHAR(100), its_lib BOOLEAN, "
                "id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT, fs_script TEXT GENERATED "
                "ALWAYS AS (coalesce(body, 'unread')) VIRTUAL, mnemocode_lc VARCHAR(100))");
    // npp runs through 0 .. 119 in another order than the ids.
    QStringList values;
    QByteArray expected = "npp\tmnemocode\tits_lib\tid\n";
    std::map<int, int> idOfNpp;
    for (int id = 1; id <= 120; ++id) {
        values << QStringLiteral("(%1, %2, 'M%1', 0, 'm%1')").arg(id).arg(id * 7 % 120);
        idOfNpp[id * 7 % 120] = id;
    }
    for (const auto& [npp, id] : idOfNpp)
        expected += QByteArray::number(npp) + "\tM" + QByteArray::number(id) + "\tFalse\t" +
                    QByteArray::number(id) + '\n';
    ExecSql(db, "INSERT INTO fs_scripts (id, npp, mnemocode, its_lib, mnemocode_lc) VALUES " +
                    values.join(','));
    ExecSql(db, "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                "'''unread''', 'abs(-9223372036854775807 - 1)') WHERE name = 'fs_scripts'");
    const CliRun run = RunCli({"list", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, expected);
    // The scripts do fail where they are read.
    EXPECT_EQ(RunCli({"export", "--id", "1", "--program-dir", folder.path()}, folder.path()).err,
              EngineError + "integer overflow.\n");
}

// The list's own checks and the engine's messages, each the window's text with its full stop.
TEST(CliList, StoreErrors) {
    const struct {
        const char* name;
        const char* sql; // null: an empty file
        QByteArray err;
    } cases[] = {
        {"an empty file", nullptr, EngineError + "no such table: fs_scripts.\n"},
        {"no table", "CREATE TABLE other (x)", EngineError + "no such table: fs_scripts.\n"},
        {"a missing column",
         "CREATE TABLE fs_scripts (npp INTEGER, mnemocode VARCHAR(100), its_lib BOOLEAN, "
         "id INTEGER PRIMARY KEY, fs_script TEXT)",
         "trelvane-cli: qScr: Field 'mnemocode_lc' not found.\n"},
        {"a column of another kind",
         "CREATE TABLE fs_scripts (npp BIGINT, mnemocode VARCHAR(100), its_lib BOOLEAN, "
         "id INTEGER PRIMARY KEY, fs_script TEXT, mnemocode_lc VARCHAR(100))",
         QByteArray("trelvane-cli: qScr: Type mismatch for field 'N\xD0\xBF/\xD0\xBF', expecting: "
                    "Integer actual: LargeInt.\n")},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        const QString db = folder.file("Trelvane.db");
        if (c.sql)
            ExecSql(db, c.sql);
        else
            WriteBytes(db, {});
        const QString hash = Sha256(db);
        const CliRun run = RunCli({"list", "--program-dir", folder.path()}, folder.path());
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err.toStdString(), c.err.toStdString()) << c.name;
        EXPECT_EQ(Sha256(db), hash) << c.name;
        EXPECT_EQ(Entries(folder.path()), QStringList{"Trelvane.db"}) << c.name;
    }
}

// The window's connection holds the store in exclusive locking mode: in a rollback journal mode
// others may still read it; in WAL mode nobody else gets in, and the engine's message says so.
TEST(CliList, BesideTheWindowsConnection) {
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        TempFolder folder;
        const QString db = folder.file("Trelvane.db");
        makeListStore(db);
        if (wal)
            ExecSql(db, "PRAGMA journal_mode = WAL");
        RecordingNotifier notifier;
        tv::store::ScriptStore window(&notifier);
        window.FDConn.setBeforeConnect([&](tv::store::Connection& Sender) {
            Sender.params().setValue(QStringLiteral("Database"), db);
        });
        // Hashed before the window opens it: closing any other handle on the file would drop the
        // window's locks (POSIX locks belong to the process).
        const QString hash = Sha256(db);
        window.qScr.open();
        const QStringList files = Entries(folder.path());

        const CliRun run = RunCli({"list", "--program-dir", folder.path()}, folder.path());
        EXPECT_EQ(run.exitCode, wal ? 1 : 0);
        EXPECT_EQ(run.out, wal ? QByteArray() : ListText);
        EXPECT_EQ(run.err, wal ? EngineError + "database is locked.\n" : QByteArray());
        EXPECT_EQ(Entries(folder.path()), files);
        EXPECT_EQ(window.qScr.recordCount(), 6);
        window.qScr.close();
        window.FDConn.close();
        EXPECT_EQ(Sha256(db), hash);
    }
}

// A WAL store nobody holds: read as it stands; the engine may leave its -shm file beside it.
TEST(CliList, AWalStore) {
    TempFolder folder;
    const QString db = folder.file("Trelvane.db");
    makeListStore(db);
    ExecSql(db, "PRAGMA journal_mode = WAL");
    const QString hash = Sha256(db);
    const CliRun run = RunCli({"list", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, ListText);
    EXPECT_EQ(Sha256(db), hash);
    for (const QString& name : Entries(folder.path()))
        EXPECT_TRUE(name == "Trelvane.db" || name == "Trelvane.db-shm" || name == "Trelvane.db-wal")
            << name.toStdString();
}

// A write lock that another process holds fails the read at once, with the engine's message.
TEST(CliList, AWriteLockOfAnotherProcess) {
    TempFolder folder;
    const QString db = folder.file("Trelvane.db");
    makeListStore(db);
    LockHolder lock(db);
    const CliRun run = RunCli({"list", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, EngineError + "database is locked.\n");
    lock.release();
    EXPECT_EQ(RunCli({"list", "--program-dir", folder.path()}, folder.path()).out, ListText);
}

// Without --program-dir the program folder is the executable's own, as for the window.
TEST(CliList, TheExecutablesFolderByDefault) {
    TempFolder folder;
    const QString bin = folder.path() + "bin/";
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QFile::copy(CliPath(), bin + "trelvane-cli"));
    QFile(bin + "trelvane-cli").setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    makeListStore(bin + "Trelvane.db");
    QProcess cli;
    cli.setWorkingDirectory(folder.path());
    cli.start(bin + "trelvane-cli", {"list"});
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(cli.readAllStandardOutput(), ListText);

    cli.start(bin + "trelvane-cli", {"expand"});
    cli.write("$(App_Dir)$(Scr_Dir)$(Lib_Dir)");
    cli.closeWriteChannel();
    ASSERT_TRUE(cli.waitForFinished(120000));
    EXPECT_EQ(QString::fromUtf8(cli.readAllStandardOutput()), bin + "FS/lib/\n");
    EXPECT_FALSE(Exists(bin + "FS")); // only export creates the library folder
}
