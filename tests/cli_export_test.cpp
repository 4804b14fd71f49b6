// trelvane-cli export: one script or all of them, the library files, the warnings, --deep,
// --dry-run and --json, run as a process over real store files.

#include "core/line_list.h"
#include "core/save_encoding.h"
#include "tests/cli_fixture.h"
#include "tests/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

using namespace tvtest;

namespace {

// A file's bytes as a library file is saved: the locale's encoding, CR LF after every line.
QByteArray saved(const QString& text) {
    // The line list brings the breaks to CR LF and closes the last line, so "unit B;" is expected
    // in the file with a break after it. The encoding is that of the machine running the test,
    // which is why expected bytes and sizes are computed here and not written out as literals.
    tv::LineList lines;
    lines.setText(text);
    return tv::SaveEncoding::system().encode(lines.text());
}
QByteArray saved(const char* text) {
    return saved(QString::fromUtf8(text));
}

const char* const MainScript = "#language PascalScript\r\n"
                               "\r\n"
                               "uses\r\n"
                               "  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${Lib_A}',  \r\n"
                               "  '${lib_b}',\r\n"
                               "  '${Missing}',\r\n"
                               "  '${Blank}',\r\n"
                               "  '${../Evil}',\r\n"
                               "  '${ Lib_A }';\r\n"
                               "begin ${Lib_A} $(Tmp) end.";
// Lib_B is spelled here as it is stored, while the main script writes lib_b. A library file takes
// its name from the reference, so --deep leaves both Lib_B.pas and lib_b.pas, and the tests need a
// file system that tells letter case apart.
const char* const LibA = "unit A;\r\nuses\r\n  '$(Lib_Dir)${Lib_B}';\r\nend.";

// Main, its libraries (one of them using another), a cycle, rows that --all must not take.
void makeExportStore(const QString& path) {
    // A row is id, mnemocode, library flag and text. Lib_B has blank lines and blanks around its
    // text to show that they are trimmed before saving. Cyc leads into the cycle of C1 and C2
    // without being part of it, so the reported cycle starts at C1.
    MakeStore(path, {
                        {1, "Main", 0, MainScript},
                        {2, "Lib_A", 1, LibA},
                        {3, "Lib_B", 1, "\r\n  unit B;  \r\n\r\n"},
                        {4, "Blank", 1, "  \r\n "},
                        {5, "../Evil", 1, "evil"},
                        {6, "Cyc", 0, "uses\r\n  ${C1};"},
                        {7, "C1", 1, "uses\r\n  ${C2};"},
                        {8, "C2", 1, "uses\r\n  ${C1};"},
                    });
}

// The three path macros become {dir}, FS/ and lib/, and ${Lib_A} becomes Lib_A.pas. References
// that fail are rewritten to a .pas name as well, though no file is written for them; the one with
// blanks in its braces is left as it was.
const QByteArray MainOut = "#language PascalScript\n"
                           "\n"
                           "uses\n"
                           "  '{dir}FS/lib/Lib_A.pas',\n"
                           "  'lib_b.pas',\n"
                           "  'Missing.pas',\n"
                           "  'Blank.pas',\n"
                           "  '../Evil.pas',\n"
                           "  '${ Lib_A }';\n"
                           "begin ${Lib_A} $(Tmp) end.\n";

const QByteArray MainWarnings =
    "trelvane-cli: Main:6: warning: ${Missing}: no such library\n"
    "trelvane-cli: Main:7: warning: ${Blank}: blank library\n"
    "trelvane-cli: Main:8: warning: ${../Evil}: refused file name\n"
    "trelvane-cli: Main:9: warning: ${Lib_A}: reference kept as written (blanks inside its "
    "braces)\n";

// In English: "Error! The folder for exporting library scripts from the DB was not found".
const QByteArray FolderMessage =
    "trelvane-cli: " +
    U16(u"Ошибка! Не найдена папка для выгрузки библиотечных скриптов из БД").toUtf8() + "\n";

// The count is of encoded bytes, line breaks included: "unit B;" and its CR LF make 9 in a UTF-8
// locale.
QByteArray dryRunLine(const QString& path, const QByteArray& bytes) {
    return path.toUtf8() + '\t' + QByteArray::number(bytes.size()) + '\n';
}

} // namespace

TEST(CliExport, Table) {
    const QByteArray libA = saved(LibA);
    const QByteArray libB = saved("unit B;");
    // The entry named "*" lists what lies at the top of the case's folder, so "FS\nTrelvane.db"
    // also rules out stray files. In the row where lib_b.pas cannot be created, a folder of that
    // name is in the way; Lib_A.pas was written before it and remains, but the script itself is
    // not output. The row with a missing store still expects FS, as the library folder is made
    // even when the store then fails to open.
    const std::vector<CliCase> cases = {
        {"--id: libraries written, the script rewritten and expanded, each warning on its line",
         {"export", "--id", "1", "--program-dir", "{dir}"},
         {},
         {},
         0,
         MainOut,
         MainWarnings,
         {{"*", "FS\nTrelvane.db"}, {"FS/lib/Lib_A.pas", libA}, {"FS/lib/lib_b.pas", libB}}},
        {"--mnemocode in another letter case, --crlf, -o",
         {"export", "--mnemocode", "MAIN", "--crlf", "-o", "out.pas", "--program-dir", "{dir}"},
         {},
         {},
         0,
         "",
         MainWarnings,
         {{"out.pas", QByteArray(MainOut).replace("\n", "\r\n")}}},
        {"--strict: the warnings fail the run, the work is done all the same",
         {"export", "--id", "1", "--strict", "--program-dir", "{dir}"},
         {},
         {},
         1,
         MainOut,
         MainWarnings + "trelvane-cli: Main:10: warning: no path variable: $(Tmp)\n",
         {{"FS/lib/lib_b.pas", libB}}},
        {"--dry-run: nothing written, not even the library folder; what would be written, each "
         "file once",
         {"export", "--id", "1", "--dry-run", "--program-dir", "{dir}"},
         {},
         {},
         0,
         dryRunLine("{dir}FS/lib/Lib_A.pas", libA) + dryRunLine("{dir}FS/lib/lib_b.pas", libB),
         MainWarnings,
         {{"*", "Trelvane.db"}}},
        {"--deep: each library written once, its own section resolved and expanded",
         {"export", "--id", "1", "--deep", "--program-dir", "{dir}"},
         {},
         {},
         0,
         MainOut,
         MainWarnings,
         {{"FS/lib/Lib_A.pas", saved("unit A;\r\nuses\r\n  'lib/Lib_B.pas';\r\nend.")},
          {"FS/lib/Lib_B.pas", libB},
          {"FS/lib/lib_b.pas", libB}}},
        {"--deep: a cycle is reported by its names and followed once",
         {"export", "--mnemocode", "cyc", "--deep", "--program-dir", "{dir}"},
         {},
         {},
         0,
         "uses\n  C1.pas;\n",
         "trelvane-cli: C2:2: warning: ${C1}: cycle C1 -> C2 -> C1\n",
         {{"FS/lib/C1.pas", saved("uses\r\n  C2.pas;")},
          {"FS/lib/C2.pas", saved("uses\r\n  C1.pas;")}}},
        {"without --deep the libraries are written as stored",
         {"export", "--mnemocode", "cyc", "--program-dir", "{dir}"},
         {},
         {},
         0,
         "uses\n  C1.pas;\n",
         "",
         {{"FS/lib/C1.pas", saved("uses\r\n  ${C2};")}}},
        {"no script of that id",
         {"export", "--id", "99", "--program-dir", "{dir}"},
         {},
         {},
         1,
         "",
         "trelvane-cli: no script with id 99.\n"},
        {"no script of that mnemocode (a mnemocode is not trimmed)",
         {"export", "--mnemocode", " main", "--program-dir", "{dir}"},
         {},
         {},
         1,
         "",
         "trelvane-cli: no script with mnemocode \" main\"\n"},
        {"a library folder that cannot be created: the window's message",
         {"export", "--id", "1", "--program-dir", "{dir}"},
         {{"FS", "a file in the way"}},
         {},
         1,
         "",
         FolderMessage},
        {"a library file that cannot be created ends the run",
         {"export", "--id", "1", "--program-dir", "{dir}"},
         {{"FS/lib/lib_b.pas/x", ""}},
         {},
         1,
         "",
         "trelvane-cli: Cannot create file \"{dir}FS/lib/lib_b.pas\". *",
         {{"FS/lib/Lib_A.pas", libA}}},
        {"--all into a folder that cannot be created",
         {"export", "--all", "--out-dir", "f/out", "--program-dir", "{dir}"},
         {{"f", "a file in the way"}},
         {},
         1,
         "",
         "trelvane-cli: Cannot create folder \"f/out\"\n"},
        {"a missing store",
         {"export", "--id", "1", "--store", "none.db", "--program-dir", "{dir}"},
         {},
         {},
         1,
         "",
         "trelvane-cli: " + EnginePrefix.toUtf8() + "unable to open database file.\n",
         {{"*", "FS\nTrelvane.db"}}},
    };
    // The store is made in the case's folder under the name the program looks for when --store is
    // not given. The folder path must end in a slash, since the name is simply joined to it.
    RunCliCases(cases, [](const QString& dir) { makeExportStore(dir + "Trelvane.db"); });
}

TEST(CliExport, JsonRecord) {
    TempFolder folder;
    makeExportStore(folder.file("Trelvane.db"));
    const CliRun run = RunCli(
        {"export", "--id", "1", "--deep", "--json", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, MainWarnings);
    // Output that is not JSON parses to an empty object, and the checks below then fail on missing
    // values.
    const QJsonObject record = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(record["id"].toInteger(), 1);
    EXPECT_EQ(record["mnemocode"].toString(), "Main");
    // Without -o the script goes into the record as text, and output is null.
    EXPECT_TRUE(record["output"].isNull());
    EXPECT_EQ(record["text"].toString().toUtf8(), Expand(MainOut, folder.path()));
    const QString lib = folder.path() + "FS/lib/";
    const QJsonArray files = record["files"].toArray();
    // The checks below index the array, so a wrong size has to stop the test here.
    ASSERT_EQ(files.size(), 4);
    // In the order written: Lib_B while Lib_A's own section is resolved, then Lib_A; the second
    // reference to Lib_A finds it written.
    EXPECT_EQ(files[0].toObject(), (QJsonObject{{"path", lib + "Lib_B.pas"},
                                                {"bytes", saved("unit B;").size()},
                                                {"library_id", 3},
                                                {"mnemocode", "Lib_B"},
                                                {"already_written", false}}));
    EXPECT_EQ(files[1].toObject()["path"].toString(), lib + "Lib_A.pas");
    EXPECT_EQ(files[1].toObject()["library_id"].toInteger(), 2);
    // lib_b.pas differs from Lib_B.pas in letter case alone and counts as a file of its own, not
    // as one already written.
    EXPECT_EQ(files[2].toObject()["path"].toString(), lib + "lib_b.pas");
    EXPECT_EQ(files[3].toObject()["path"].toString(), lib + "Lib_A.pas");
    EXPECT_TRUE(files[3].toObject()["already_written"].toBool());
    // The four warnings on standard error are split in the record: the three references that gave
    // no file are here, and the one kept as written is under warnings.
    const QJsonArray unresolved = record["unresolved"].toArray();
    ASSERT_EQ(unresolved.size(), 3);
    EXPECT_EQ(unresolved[0].toObject(), (QJsonObject{{"script", "Main"},
                                                     {"line", 6},
                                                     {"mnemocode", "Missing"},
                                                     {"why", "no such library"}}));
    EXPECT_EQ(unresolved[1].toObject()["why"].toString(), "blank library");
    EXPECT_EQ(unresolved[2].toObject()["why"].toString(), "refused file name");
    const QJsonArray warnings = record["warnings"].toArray();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].toObject()["line"].toInteger(), 9);

    // With -o the script goes to its file and the record says where.
    const CliRun toFile =
        RunCli({"export", "--id", "1", "--json", "-o", "out.pas", "--program-dir", folder.path()},
               folder.path());
    // Standard output now carries the record alone; the text is in the file, and the record gives
    // its size in place of the text.
    const QJsonObject written = QJsonDocument::fromJson(toFile.out).object();
    EXPECT_EQ(written["output"].toString(), "out.pas");
    EXPECT_EQ(written["output_bytes"].toInteger(), Expand(MainOut, folder.path()).size());
    EXPECT_FALSE(written.contains("text"));
    EXPECT_EQ(ReadBytes(folder.file("out.pas")), Expand(MainOut, folder.path()));
}

// A lookup that fails in the engine: its statement first, then the error; nothing on standard
// output. The store's column has a collation that only the program that made it knows.
TEST(CliExport, AFailedLookupShowsItsStatement) {
    TempFolder folder;
    const QString db = folder.file("Trelvane.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &raw), SQLITE_OK);
    // A collation belongs to the connection that registers it, and the database file keeps just
    // its name. It must be registered before CREATE TABLE, which refuses an unknown collation, and
    // the program's own connection will not have it.
    sqlite3_create_collation(raw, "tvtest", SQLITE_UTF8, nullptr,
                             [](void*, int n1, const void* a, int n2, const void* b) {
                                 // The common length is compared first and the shorter value sorts
                                 // ahead on a tie, so "lib" comes before "lib_a".
                                 const int c = std::memcmp(a, b, size_t(std::min(n1, n2)));
                                 return c != 0 ? c : n1 - n2;
                             });
    // The row gets id 1 as the first in a new table. Finding the script by id does not compare
    // mnemocode_lc, so that step succeeds; looking up ${A} does compare it and fails.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TABLE fs_scripts (npp INTEGER, mnemocode VARCHAR(100), its_lib "
                           "BOOLEAN, id INTEGER PRIMARY KEY AUTOINCREMENT, fs_script TEXT, "
                           "mnemocode_lc VARCHAR(100) COLLATE tvtest);"
                           "INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, "
                           "mnemocode_lc) VALUES (1, 'Main', 0, 'uses\n${A},\n${B};', 'main')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the run, so that the program opens the file with no other connection on it.
    sqlite3_close(raw);

    const CliRun run =
        RunCli({"export", "--id", "1", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The statement is printed one line at a time, each behind the program's name. It appears once
    // although the script names two libraries: the first failed lookup ends the run.
    EXPECT_EQ(run.err.toStdString(), "trelvane-cli: select\n"
                                     "trelvane-cli: fs_script\n"
                                     "trelvane-cli: from\n"
                                     "trelvane-cli: fs_scripts\n"
                                     "trelvane-cli: where\n"
                                     "trelvane-cli: mnemocode_lc = :mnemocode_lc and its_lib = 1\n"
                                     "trelvane-cli: " +
                                         EnginePrefix.toStdString() +
                                         "no such collation sequence: tvtest.\n");
    EXPECT_TRUE(Entries(folder.path() + "FS/lib").isEmpty());
}

// --all takes every script with a real id that the library lookup would not find.
TEST(CliExport, AllScripts) {
    TempFolder folder;
    const QString db = folder.file("Trelvane.db");
    // The library lookup asks for its_lib = 1. In SQL the real number 1.0 equals 1, so Real counts
    // as a library and is left out; NULL, the text "true" and 2 do not equal 1, so those rows are
    // exported as scripts.
    MakeStore(db, {
                      {1, "Lib", 1, "unit Lib;"},
                      {2, "One", 0, "uses\r\n  ${lib};"},
                      {3, "Null", QVariant(), "null"},
                      {4, "Text", "true", "text"},
                      {5, "Two", 2, "two"},
                      {6, "Real", 1.0, "real one"},
                      {7, "a/b", 0, "refused"},
                      {8, "one", 0, "another one"},
                      {9, "One", 0, "the same name"},
                  });
    // A negative id is not one that --id would accept, and --all must pass over the row too.
    ExecSql(db, "INSERT INTO fs_scripts (npp, mnemocode, its_lib, id, fs_script, mnemocode_lc) "
                "VALUES (0, 'Minus', 0, -1, 'minus', 'minus')");
    // Taken before the run and compared after it, the hash shows that an export leaves the store's
    // bytes unchanged.
    const QString hash = Sha256(db);
    const QString out = folder.path() + "out/";
    const CliRun run = RunCli(
        {"export", "--all", "--out-dir", "out", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    // Id 9 has the same name as id 2 and overwrites its file. Id 8, "one", differs in letter case
    // and gets a file of its own, without a warning. Neither warning changes the exit code, as
    // --strict is not given.
    EXPECT_EQ(run.err.toStdString(),
              ("trelvane-cli: a/b: warning: refused file name: a/b.pas\n"
               "trelvane-cli: One: warning: replaces the file of an earlier script: " +
               out + "One.pas\n")
                  .toStdString());
    // Seven scripts give five files: a/b is refused and the two named One share a file. Capitals
    // sort before small letters, which puts one.pas last.
    EXPECT_EQ(Entries(out), (QStringList{"Null.pas", "One.pas", "Text.pas", "Two.pas", "one.pas"}));
    EXPECT_EQ(ReadBytes(out + "One.pas"), saved("the same name"));
    EXPECT_EQ(ReadBytes(out + "Text.pas"), saved("text"));
    // The file is named as the reference ${lib} spells it, not as the stored mnemocode Lib does.
    EXPECT_EQ(Entries(folder.path() + "FS/lib"), QStringList{"lib.pas"});
    EXPECT_EQ(Sha256(db), hash);

    // --dry-run --json: an array of records, nothing written.
    TempFolder other;
    // A second folder with the same store, so that files from the first run cannot hide something
    // written by the dry run.
    QFile::copy(db, other.file("Trelvane.db"));
    const CliRun dry = RunCli({"export", "--all", "--out-dir", "out", "--dry-run", "--json",
                               "--program-dir", other.path()},
                              other.path());
    EXPECT_EQ(dry.exitCode, 0);
    const QJsonArray records = QJsonDocument::fromJson(dry.out).array();
    QStringList names;
    for (const QJsonValue& r : records)
        names << r.toObject()["mnemocode"].toString();
    // The records follow the ids 2, 3, 4, 5, 7, 8, 9. The refused script has its record too, and
    // so do both scripts named One.
    EXPECT_EQ(names, (QStringList{"One", "Null", "Text", "Two", "a/b", "one", "One"}));
    EXPECT_EQ(records[0].toObject()["output"].toString(), other.path() + "out/One.pas");
    EXPECT_EQ(records[0].toObject()["files"].toArray().size(), 1);
    // Record 4 is a/b, whose file name was refused, so there is no path to give.
    EXPECT_TRUE(records[4].toObject()["output"].isNull());
    // Neither out nor FS may appear, not even as empty folders.
    EXPECT_EQ(Entries(other.path()), QStringList{"Trelvane.db"});
}

// The sample store that ships with the program, all of it: each file as exporting its script
// alone writes it.
TEST(CliExport, AllOfTheSampleStore) {
    TempFolder folder;
    QFile sql(QStringLiteral(TRELVANE_SOURCE_DIR "/sample/Trelvane.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    ExecSql(folder.file("Trelvane.db"), QString::fromUtf8(sql.readAll()));
    const CliRun all = RunCli(
        {"export", "--all", "--out-dir", folder.path() + "out", "--program-dir", folder.path()},
        folder.path());
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.err, "");
    const QString report = U16(u"Отчёт_Слова");
    EXPECT_EQ(Entries(folder.path() + "out"), (QStringList{"Hello_Plain.pas", report + ".pas"}));
    // Two of the names differ in letter case alone and are separate files, each named as some
    // reference spells it.
    EXPECT_EQ(Entries(folder.path() + "FS/lib"),
              (QStringList{"FS_Strings.pas", SampleLibrary + ".pas", "fs_strings.pas"}));
    for (const QString& name : {report, QStringLiteral("Hello_Plain")}) {
        const CliRun one =
            RunCli({"export", "--mnemocode", name, "--program-dir", folder.path()}, folder.path());
        EXPECT_EQ(one.exitCode, 0);
        // On standard output the script is UTF-8 with LF, while --all saves it as a library file
        // is saved. The text is therefore passed through saved before the bytes are compared.
        EXPECT_EQ(ReadBytes(folder.path() + "out/" + name + ".pas"),
                  saved(QString::fromUtf8(one.out)));
    }
    const CliRun one =
        RunCli({"export", "--mnemocode", report, "--program-dir", folder.path()}, folder.path());
    EXPECT_TRUE(one.out.contains(("  '" + folder.path() + "FS/lib/FS_Strings.pas';\n").toUtf8()));
}

// A script naming one library twice: every mode reports the same files, the second reference
// finding the file written, and the run writes it once.
TEST(CliExport, EveryModeReportsTheSameFiles) {
    // The first mode is an empty list, a plain export with no extra option.
    const std::vector<QStringList> modes = {{}, {"--dry-run"}, {"--deep"}, {"--deep", "--dry-run"}};
    for (const QStringList& mode : modes) {
        SCOPED_TRACE(mode.join(u' ').toStdString());
        // A new folder for each mode, since a library file left by an earlier mode could affect
        // what the next one reports.
        TempFolder folder;
        MakeStore(folder.file("Trelvane.db"),
                  {{1, "Main", 0, "uses\r\n  '${L}',\r\n  '${L}';"}, {2, "L", 1, "unit L;"}});
        const CliRun run = RunCli(
            QStringList{"export", "--id", "1", "--json", "--program-dir", folder.path()} + mode,
            folder.path());
        // The error text is shown on failure, and the modes after this one are then skipped.
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        QStringList files;
        // Each file becomes one string such as "FS/lib/L.pas 9 new", with the folder cut from its
        // path, so that one comparison covers path, size, state and order.
        for (const QJsonValue& f : QJsonDocument::fromJson(run.out).object()["files"].toArray())
            files << QStringLiteral("%1 %2 %3")
                         .arg(f.toObject()["path"].toString().mid(folder.path().size()))
                         .arg(f.toObject()["bytes"].toInteger())
                         .arg(f.toObject()["already_written"].toBool() ? "written" : "new");
        const QString bytes = QString::number(saved("unit L;").size());
        // The second entry says written in the dry runs as well, though no file exists: the state
        // follows what the run has dealt with, not what is on the disk.
        EXPECT_EQ(files, (QStringList{"FS/lib/L.pas " + bytes + " new",
                                      "FS/lib/L.pas " + bytes + " written"}));
        EXPECT_EQ(Exists(folder.file("FS/lib/L.pas")), !mode.contains("--dry-run"));
    }
}
