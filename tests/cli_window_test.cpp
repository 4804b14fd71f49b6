// The same store exported through the window's database tab and through trelvane-cli gives the
// same library files and the same rewritten script.

#include "tests/cli_fixture.h"
#include "tests/db_tab_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>
#include <map>
#include <vector>

namespace {

using tvtest::U16;

// Every file of the library folder with its bytes; the folder is emptied.
std::map<QString, QByteArray> takeLibraryFiles(const QString& libDir) {
    std::map<QString, QByteArray> files;
    for (const QString& name : tvtest::Entries(libDir)) {
        files[name] = tvtest::ReadBytes(libDir + name);
        QFile::remove(libDir + name);
    }
    return files;
}

// The fields of each entry of a --json record's list, as text, for comparing with the window's.
std::vector<QStringList> entries(const QJsonObject& record, const char* list,
                                 std::initializer_list<const char*> keys) {
    std::vector<QStringList> rows;
    for (const QJsonValue& entry : record[list].toArray()) {
        QStringList fields;
        for (const char* key : keys)
            fields << entry[key].toVariant().toString();
        rows.push_back(fields);
    }
    return rows;
}

// The window's record in the same form.
std::vector<QStringList> filesOf(const tv::WalkResult& walk) {
    std::vector<QStringList> rows;
    for (const tv::WrittenFile& f : walk.files)
        rows.push_back({f.path, QString::number(f.bytes), QString::number(f.libraryId), f.mnemocode,
                        f.earlier ? "true" : "false"});
    return rows;
}
std::vector<QStringList> unresolvedOf(const tv::WalkResult& walk) {
    std::vector<QStringList> rows;
    for (const tv::UnresolvedReference& u : walk.unresolved)
        rows.push_back({u.script, QString::number(u.line), u.mnemocode, tv::UnresolvedText(u.why)});
    return rows;
}
std::vector<QStringList> warningsOf(const tv::WalkResult& walk) {
    std::vector<QStringList> rows;
    for (const tv::WalkWarning& w : walk.warnings)
        rows.push_back({w.script, QString::number(w.line), w.mnemocode, w.text});
    return rows;
}

class CliAndWindow : public tvtest::DbTabTest {};

} // namespace

TEST_F(CliAndWindow, TheSameStoreGivesTheSameFiles) {
    QFile sql(QStringLiteral(TRELVANE_SOURCE_DIR "/sample/Trelvane.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    tvtest::ExecSql(dbPath, QString::fromUtf8(sql.readAll()));
    // A library whose text ends its lines in blanks, and a script naming it in two letter cases.
    tvtest::InsertRows(dbPath, {
                                   {5, "Lib_Blanks", 1, U16(u"unit Б;  \r\n\tx := 1; \r\nend.")},
                                   {6, "Both", 0,
                                    "uses  \r\n  '$(App_Dir)${lib_blanks}',\r\n  "
                                    "'${Lib_Blanks}' ;  \r\n  '${FS_Strings}';\r\nbegin end. "},
                               });
    // Read by another process: a file of the store opened and closed here would take the
    // window's locks along (they belong to the process).
    const QByteArray listed = tvtest::RunCli({"list", "--store", dbPath}, folder.path()).out;
    clickTab(1);
    ASSERT_EQ(model()->rowCount(), 6);

    for (int row : {2, 3, 5}) {
        SCOPED_TRACE(cellText(row, 1).toStdString());
        grid()->scrollTo(model()->index(row, 0));
        settle();
        clickCell(row, 0);
        ASSERT_EQ(qScr().currentRow(), row);
        pressParse();
        settle();
        ASSERT_TRUE(notifier.errors.isEmpty()) << notifier.errors.join("\n").toStdString();
        const QStringList windowLines = result();
        const auto windowFiles = takeLibraryFiles(libDir);
        ASSERT_FALSE(windowFiles.empty());

        // The window keeps the store open meanwhile, as a user's window would.
        const tvtest::CliRun run = tvtest::RunCli(
            {"export", "--id", cellText(row, 3), "--program-dir", folder.path()}, folder.path());
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(QString::fromUtf8(run.out), windowLines.join(u'\n') + u'\n');
        EXPECT_EQ(takeLibraryFiles(libDir), windowFiles);
    }
    EXPECT_EQ(tvtest::RunCli({"list", "--store", dbPath}, folder.path()).out, listed);
}

// Whatever indexes the user made and whatever npp holds, the window and the command line list
// the rows in one order and take the same row among library rows of one key: the lowest id,
// though an index on (mnemocode_lc, npp) would give the engine another row first.
TEST_F(CliAndWindow, TheSameOrderAndLibraryRowsWhateverTheIndexes) {
    makeStore({
        {5, "Dup", 1, "unit first;"},
        {1, "DUP", 1, "unit second;"},
        {3, "Main", 0, "uses\r\n  '${dup}';\r\nbegin end."},
        {QVariant(), "No_Npp", 0, "x"},
        {3, "Tie", 0, "y"},
        {-2, "Minus", 1, "z"},
    });
    tvtest::ExecSql(dbPath, "INSERT INTO fs_scripts (id, npp, mnemocode, its_lib, fs_script, "
                            "mnemocode_lc) VALUES (7, 2.5, 'Real', 0, 'r', 'real'), (8, 'abc', "
                            "'Text', 0, 't', 'text'), (9, X'00', 'Blob', 0, 'b', 'blob'), (10, "
                            "3.0, 'Three', 0, 'h', 'three')");
    tvtest::ExecSql(dbPath, "CREATE INDEX by_npp ON fs_scripts (npp DESC); CREATE INDEX by_key "
                            "ON fs_scripts (mnemocode_lc, npp)");
    clickTab(1);
    ASSERT_EQ(model()->rowCount(), 10);
    const QStringList windowIds = gridColumn(3);
    EXPECT_EQ(windowIds, (QStringList{"4", "6", "2", "7", "3", "5", "10", "1", "8", "9"}));

    const tvtest::CliRun list =
        tvtest::RunCli({"list", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(list.exitCode, 0);
    QStringList cliIds;
    for (const QByteArray& line : list.out.trimmed().split('\n').mid(1))
        cliIds << QString::fromUtf8(line.split('\t').value(3));
    EXPECT_EQ(cliIds, windowIds);

    const int main = int(windowIds.indexOf("3"));
    grid()->scrollTo(model()->index(main, 0));
    settle();
    clickCell(main, 0);
    pressParse();
    settle();
    ASSERT_TRUE(notifier.errors.isEmpty()) << notifier.errors.join("\n").toStdString();
    const auto windowFiles = takeLibraryFiles(libDir);
    ASSERT_EQ(windowFiles.size(), 1u);
    EXPECT_TRUE(windowFiles.at("dup.pas").endsWith("unit first;\r\n"));
    const tvtest::CliRun run =
        tvtest::RunCli({"export", "--id", "3", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(takeLibraryFiles(libDir), windowFiles);
}

// Each parse gives one record, whoever runs it: the files with their library rows' ids, every
// reference left without a file and why, and the warnings, in the order met.
TEST_F(CliAndWindow, TheSameRecordAndResultText) {
    makeStore({
        {1, "Lib", 1, "unit L;"},
        {2, "Blank", 1, "   "},
        {3, "Main", 0,
         "uses\r\n  '${lib}',\r\n  '${ Lib }',\r\n  '${Nope}',\r\n  '${Blank}',\r\n  "
         "'${a/b}',\r\n  '$(App_Dir)x.pas';\r\nbegin end."},
        {4, "Plain", 0, "begin end."},
    });
    clickTab(1);
    ASSERT_EQ(model()->rowCount(), 4);
    for (int row : {3, 2}) {
        SCOPED_TRACE(cellText(row, 1).toStdString());
        clickCell(row, 0);
        pressParse();
        settle();
        ASSERT_TRUE(notifier.errors.isEmpty()) << notifier.errors.join("\n").toStdString();
        const tv::WalkResult windowRecord = window->lastParse();
        const QStringList windowLines = result();
        const auto windowFiles = takeLibraryFiles(libDir);

        const tvtest::CliRun run = tvtest::RunCli(
            {"export", "--id", cellText(row, 3), "--json", "--program-dir", folder.path()},
            folder.path());
        EXPECT_EQ(run.exitCode, 0);
        const QJsonObject cliRecord = QJsonDocument::fromJson(run.out).object();
        EXPECT_EQ(entries(cliRecord, "files",
                          {"path", "bytes", "library_id", "mnemocode", "already_written"}),
                  filesOf(windowRecord));
        EXPECT_EQ(entries(cliRecord, "unresolved", {"script", "line", "mnemocode", "why"}),
                  unresolvedOf(windowRecord));
        EXPECT_EQ(entries(cliRecord, "warnings", {"script", "line", "mnemocode", "text"}),
                  warningsOf(windowRecord));
        EXPECT_EQ(cliRecord["text"].toString(), windowLines.join(u'\n') + u'\n');
        EXPECT_EQ(takeLibraryFiles(libDir), windowFiles);
    }
    EXPECT_EQ(window->lastParse().unresolved.size(), 3u);
    EXPECT_EQ(window->lastParse().warnings.size(), 1u);
}

// build --force replaces a store only through the engine's locks: while the window holds the
// store (its exclusive locking mode keeps the lock from the first read on) the build is refused
// and the visit reads on undisturbed, rows and libraries alike; once the window has let the file
// go, the build replaces it.
TEST_F(CliAndWindow, BuildLeavesAStoreTheWindowHoldsAlone) {
    const QString uses = "uses\r\n  '${Lib}';\r\nbegin end.";
    QList<tvtest::ScriptRow> rows = {{1, "Lib", 1, "unit old;"}};
    for (int npp = 2; npp <= 120; ++npp) // more than the first batch the grid fetches
        rows.append({npp, QString("Old_%1").arg(npp), 0, uses});
    makeStore(rows);
    const QString dump = folder.path() + "dump";
    QDir().mkpath(dump);
    tvtest::WriteBytes(dump + "/fs_scripts.json",
                       "{\"format\": \"trelvane-fs_scripts 1\",\n\"rows\": [\n"
                       "{\"npp\": 1, \"mnemocode\": \"Lib\", \"its_lib\": 1, \"fs_script\": "
                       "\"unit new;\"},\n"
                       "{\"npp\": 2, \"mnemocode\": \"New\", \"its_lib\": 0, \"fs_script\": "
                       "\"uses\\r\\n  '${Lib}';\\r\\nbegin end.\"}\n]}\n");
    clickTab(1);
    ASSERT_EQ(model()->rowCount(), 50);
    // Read by another process: a file of the store opened and closed here would take the
    // window's locks along (they belong to the process).
    const QByteArray listed = tvtest::RunCli({"list", "--store", dbPath}, folder.path()).out;

    const tvtest::CliRun refused =
        tvtest::RunCli({"build", dump, "-o", dbPath, "--force"}, folder.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "trelvane-cli: " + tvtest::EnginePrefix.toUtf8() + "database is locked.\n");
    EXPECT_EQ(tvtest::RunCli({"list", "--store", dbPath}, folder.path()).out, listed);

    // The rows still to fetch, and a parse, come from the store as it was.
    QScrollBar* bar = grid()->verticalScrollBar();
    while (model()->canFetchMore({})) {
        bar->setValue(bar->maximum());
        settle();
    }
    ASSERT_EQ(model()->rowCount(), 120);
    EXPECT_EQ(cellText(119, 1), "Old_120");
    grid()->scrollTo(model()->index(119, 0));
    settle();
    clickCell(119, 0);
    pressParse();
    settle();
    EXPECT_TRUE(notifier.errors.isEmpty()) << notifier.errors.join("\n").toStdString();
    const auto files = takeLibraryFiles(libDir);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(files.at("Lib.pas").endsWith("unit old;\r\n"));

    // The window closed, its lock goes with it, and the build goes through.
    window.reset();
    const tvtest::CliRun build =
        tvtest::RunCli({"build", dump, "-o", dbPath, "--force"}, folder.path());
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    EXPECT_EQ(tvtest::RunCli({"list", "--store", dbPath}, folder.path()).out,
              "npp\tmnemocode\tits_lib\tid\n1\tLib\tTrue\t1\n2\tNew\tFalse\t2\n");
}
