// trelvane-cli dump and build over real store files and folders: the round trip, the dump
// folder's layout and manifest, and what each refuses.

#include "tests/cli_fixture.h"
#include "tests/store_fixture.h"
#include "tests/test_platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cmath>
#include <limits>
#include <sqlite3.h>

using namespace tvtest;

namespace {

// A value with its storage class, bound as such.
struct Value {
    // SQLite's five storage classes. Null is the default, so a default-made Value binds as SQL
    // NULL; kind alone decides which member below is read.
    enum Kind { Null, Int, Real, Text, Blob } kind = Null;
    qint64 i = 0;
    double r = 0;
    // Holds the bytes of Text and of Blob alike. The length travels with them, so a NUL inside is
    // data and not an end.
    QByteArray b;
};
// I, R, T, B and the constant N keep the row tables short: {I(1), R(1.5), T("main")} spells out
// the storage class next to the value. The class matters, since I(1) and R(1) are different values
// to a round trip that has to keep classes apart.
Value I(qint64 v) {
    return {Value::Int, v, 0, {}};
}
Value R(double v) {
    return {Value::Real, 0, v, {}};
}
// A bare literal turns into a QByteArray up to its first NUL. Bytes with a NUL in them therefore
// need the length given, as in B(QByteArray("\x00\x01", 2)); B("\x00\x01") would be an empty blob.
Value T(const QByteArray& v) {
    return {Value::Text, 0, 0, v};
}
Value B(const QByteArray& v) {
    return {Value::Blob, 0, 0, v};
}
const Value N;

struct Row {
    // The order is the one the INSERT in makeRows names its columns in, and the tests fill rows by
    // position. Moving a member means changing that INSERT, the pointer array there and each row
    // table in the tests.
    Value id, npp, mnemocode, its_lib, fs_script, mnemocode_lc;
};

// The index is SQLite's, counted from 1. A kind added to Value needs a case here, because an
// unhandled one would bind nothing and leave the parameter with what the row before put there.
void bind(sqlite3_stmt* stmt, int index, const Value& v) {
    switch (v.kind) {
    case Value::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case Value::Int:
        sqlite3_bind_int64(stmt, index, v.i);
        break;
    case Value::Real:
        sqlite3_bind_double(stmt, index, v.r);
        break;
    case Value::Text:
        // The explicit size keeps NULs and bytes that are not valid UTF-8, such as "\xff\xfe". An
        // empty QByteArray still gives a non-null pointer, so T("") is stored as an empty text and
        // not as NULL. SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not
        // depend on how long v lives.
        sqlite3_bind_text(stmt, index, v.b.constData(), int(v.b.size()), SQLITE_TRANSIENT);
        break;
    case Value::Blob:
        sqlite3_bind_blob(stmt, index, v.b.constData(), int(v.b.size()), SQLITE_TRANSIENT);
        break;
    }
}

// The standard table with these rows, every value bound with its class.
void makeRows(const QString& path, const std::vector<Row>& rows) {
    // The table is made through a connection of its own before this function opens the file. The
    // ASSERTs below leave only this helper when they fail, not the test that called it; the test
    // is marked failed and runs on.
    ExecSql(path, StandardTable);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO fs_scripts (id, npp, mnemocode, its_lib, fs_script, "
                                 "mnemocode_lc) VALUES (?, ?, ?, ?, ?, ?)",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    // One prepared statement serves all rows. Values are bound rather than written into the SQL
    // text, so odd bytes, infinities and blobs reach the table without any quoting.
    for (const Row& r : rows) {
        const Value* values[] = {&r.id,      &r.npp,       &r.mnemocode,
                                 &r.its_lib, &r.fs_script, &r.mnemocode_lc};
        // The array counts from 0 and SQLite's parameters from 1, hence i + 1: r.id goes to
        // parameter 1 and r.mnemocode_lc to parameter 6.
        for (int i = 0; i < 6; ++i)
            bind(stmt, i + 1, *values[i]);
        // An EXPECT, so a row the table refuses is reported with SQLite's reason and the rows
        // after it are still tried.
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
        // A statement that has been stepped must be reset before it takes new bindings. Reset
        // keeps the old bindings, which does no harm because bind sets all six again for the next
        // row.
        sqlite3_reset(stmt);
    }
    // The order counts: sqlite3_close refuses with SQLITE_BUSY while a statement is alive, and the
    // file would then stay open in the test while the command line works on it.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// Every row in id order, each value as its class and its exact bytes.
QStringList storedRows(const QString& path) {
    sqlite3* db = nullptr;
    // Read-only without the create flag, so a store that a build failed to write shows up as an
    // error here instead of as a fresh empty database. These are EXPECTs because ASSERT_* cannot
    // be used in a function that returns a value.
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // Sorting by id makes the result independent of the order in which rows were inserted; a row
    // with id -7 comes first.
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT id, npp, mnemocode, its_lib, fs_script, mnemocode_lc "
                                 "FROM fs_scripts ORDER BY id",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    QStringList rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QString row;
        for (int col = 0; col < 6; ++col) {
            const double real = sqlite3_column_double(stmt, col);
            switch (sqlite3_column_type(stmt, col)) {
            case SQLITE_INTEGER:
                // The class name goes in front of the value, so the integer 1 and the real 1.0 do
                // not compare equal, as they would as plain numbers.
                row += QStringLiteral("integer %1|").arg(sqlite3_column_int64(stmt, col));
                break;
            case SQLITE_FLOAT:
                // The eight bytes of the double in hex, not a decimal form, so that a change in
                // the last bit shows. On a little-endian machine 1.5 gives "real
                // 000000000000f83f|". Infinities are covered in the same way.
                row +=
                    QStringLiteral("real %1|")
                        .arg(QByteArray(reinterpret_cast<const char*>(&real), sizeof real).toHex());
                break;
            case SQLITE_NULL:
                row += QStringLiteral("null|");
                break;
            // Text and blob share a branch and differ by their label, so equal bytes of another
            // class still count as a difference. An empty text yields "text |", which stays
            // distinct from "null|".
            default: {
                const bool text = sqlite3_column_type(stmt, col) == SQLITE_TEXT;
                // For a value of no length SQLite may hand back a null pointer; the byte count is
                // then 0 and QByteArray makes an empty array of the two.
                const char* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, col));
                row += (text ? QStringLiteral("text ") : QStringLiteral("blob ")) +
                       QByteArray(bytes, sqlite3_column_bytes(stmt, col)).toHex() + u'|';
            }
            }
        }
        rows << row;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// Every file of a folder with its bytes; a folder inside counts with no bytes.
std::map<QString, QByteArray> folderFiles(const QString& dir) {
    std::map<QString, QByteArray> files;
    // Names are appended to dir as they are, so dir has to end in a slash. Comparing two such maps
    // checks names and contents in one go.
    for (const QString& name : Entries(dir))
        files[name] = QFileInfo(dir + name).isDir() ? QByteArray() : ReadBytes(dir + name);
    return files;
}

CliRun cli(const QStringList& args, const TempFolder& folder) {
    return RunCli(args, folder.path());
}

} // namespace

TEST(CliDumpBuild, RoundTripOfEveryStorageClass) {
    QByteArray big;
    // Whole lines are added until the text reaches 1 MiB, then the cut brings it to exactly
    // 1048576 bytes. The script is large, full of CR LF, and ends without a line break.
    while (big.size() < (1 << 20))
        big += "  WriteLn('a line of a big script, ending in CR LF');\r\n";
    big.truncate(1 << 20);
    const std::vector<Row> rows = {
        {I(1), I(1), T("Main"), I(0), T("uses\r\n  '${Dup}';\rlone CR\r\nend.\r\n"), T("main")},
        {I(2), R(1.5), T("main"), R(0.25), T(""), T("main")},
        {I(3), T("abc"), T("Dup"), T("true"), T(big), B(QByteArray("\x00\x01", 2))},
        {I(4), B(QByteArray("\x00\xff", 2)), T("Dup"), B("\x01"), B(QByteArray("\x00z\xff", 3)), N},
        {I(5), N, N, N, T("no mnemocode"), N},
        {I(6), R(1e300), T("5"), I(2), T("five"), T("5")},
        {I(7), I(std::numeric_limits<qint64>::max()), T("../Evil"), I(1), T("evil"), T("../evil")},
        {I(-7), R(HUGE_VAL), T("\xff\xfe"), I(1), N, T("x")},
        {I(9), I(-1), T("Отчёт"), I(1), T("отчёт\n"), T("Отчёт")},
        {I(10), I(2), B("Mn"), I(0), T("blob mnemocode"), T("mn")},
        {I(11), R(-2.5e-10), T(" Spaced"), R(-HUGE_VAL), T("s"), T("spaced")},
        {I(12), I(3), T("OnlyCase"), I(0), T("oc"), T("onlycase")},
    };
    TempFolder folder;
    const QString first = folder.file("first.db");
    makeRows(first, rows);

    const CliRun dump = cli({"dump", "--store", first, "--out-dir", folder.file("dump")}, folder);
    // An ASSERT, since all that follows reads the folder this run should have made. A good dump
    // says nothing on either stream.
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_EQ(dump.out, "");
    EXPECT_EQ(dump.err, "");
    // Named after the mnemocode where that is a plain name unique ignoring case, else the id.
    EXPECT_EQ(Entries(folder.file("dump")).join(u' '),
              QStringLiteral("1.pas 10.pas 11.pas 2.pas 3.pas 4.pas 5.pas 5~2.pas 7.pas "
                             "OnlyCase.pas fs_scripts.json Отчёт.pas"));
    // The trailing slash lets this serve both for appending names and as the folder argument of
    // folderFiles.
    const QString dir = folder.file("dump/");
    // Placeholders, CR LF and a lone CR come out as stored: nothing is expanded and no line end is
    // translated.
    EXPECT_EQ(ReadBytes(dir + "1.pas"), "uses\r\n  '${Dup}';\rlone CR\r\nend.\r\n");
    EXPECT_EQ(ReadBytes(dir + "2.pas"), "");
    EXPECT_EQ(ReadBytes(dir + "3.pas"), big);
    EXPECT_EQ(ReadBytes(dir + "4.pas"), QByteArray("\x00z\xff", 3));
    // The row with id 6 has the mnemocode "5" and takes 5.pas by name. The row with id 5 has no
    // mnemocode and falls back to its id, finds 5.pas taken, and becomes 5~2.pas. The row with id
    // -7 has a NULL script and so gets no file at all, which is why twelve rows leave eleven .pas
    // files.
    EXPECT_EQ(ReadBytes(dir + "5.pas"), "five");
    EXPECT_EQ(ReadBytes(dir + "5~2.pas"), "no mnemocode");

    const CliRun build =
        cli({"build", folder.file("dump"), "-o", folder.file("second.db")}, folder);
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    EXPECT_EQ(build.out + build.err, "");
    EXPECT_EQ(storedRows(folder.file("second.db")), storedRows(first));
    // Guards the comparison above, which two empty lists would pass as well: all rows must really
    // have gone into the first store.
    EXPECT_EQ(storedRows(first).size(), rows.size());

    ASSERT_EQ(cli({"dump", "--store", folder.file("second.db"), "--out-dir", folder.file("again")},
                  folder)
                  .exitCode,
              0);
    // Dumping the rebuilt store must give the same file names and the same bytes, the manifest
    // included, so dump depends on the rows alone and not on which file holds them.
    EXPECT_EQ(folderFiles(folder.file("again/")), folderFiles(dir));
    // What the command line shows of both is the same.
    for (const QStringList& args : {QStringList{"list"}, QStringList{"check", "--json"}}) {
        // The two runs are compared with each other, not with a fixed text or exit code: the rows
        // are odd on purpose, and what check makes of them is not the point here.
        const CliRun a = cli(args + QStringList{"--store", first}, folder);
        const CliRun b = cli(args + QStringList{"--store", folder.file("second.db")}, folder);
        EXPECT_EQ(a.out, b.out);
        EXPECT_EQ(a.exitCode, b.exitCode);
    }

    // A second dump over the first: the same bytes; a row gone takes its file along, and what
    // else the folder holds stays.
    QDir().mkpath(dir + ".git");
    WriteBytes(dir + ".git/HEAD", "ref");
    // Taken after .git was put in, so that folder weighs the same on both sides of the size check
    // at the end. Only OnlyCase.pas, the file of the row with id 12, may make the difference of
    // one.
    const auto before = folderFiles(dir);
    ExecSql(first, "DELETE FROM fs_scripts WHERE id = 12");
    ASSERT_EQ(cli({"dump", "--store", first, "--out-dir", dir}, folder).exitCode, 0);
    auto after = folderFiles(dir);
    EXPECT_EQ(after.count("OnlyCase.pas"), 0u);
    EXPECT_EQ(ReadBytes(dir + ".git/HEAD"), "ref");
    EXPECT_EQ(after.at("Отчёт.pas"), before.at("Отчёт.pas"));
    EXPECT_EQ(after.size() + 1, before.size());
}

TEST(CliDumpBuild, DumpNamesHoldOnEverySystem) {
    // A name Windows cannot hold, or two that one folder there (or on macOS) would take for one,
    // get the id form: the dump checks out the same on either system.
    const std::vector<Row> rows = {
        {I(1), I(1), T("CON"), I(1), T("a"), T("con")},
        {I(2), I(2), T("lpt1"), I(1), T("b"), T("lpt1")},
        {I(3), I(3), T("a?b"), I(1), T("c"), T("a?b")},
        {I(4), I(4), T("Caf\xC3\xA9"), I(1), T("d"), T("caf\xC3\xA9")},
        {I(5), I(5), T("Cafe\xCC\x81"), I(1), T("e"), T("cafe\xCC\x81")},
        {I(6), I(6), T("Console"), I(1), T("f"), T("console")},
    };
    TempFolder folder;
    makeRows(folder.file("s.db"), rows);
    const CliRun dump =
        cli({"dump", "--store", folder.file("s.db"), "--out-dir", folder.file("dump")}, folder);
    ASSERT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    // CON and lpt1 are device names on Windows, and "?" cannot stand in a file name there. Rows 4
    // and 5 both read "Café", once with U+00E9 and once with "e" plus the combining U+0301; their
    // bytes differ but normalisation makes them one name, so both lose it. Console only begins
    // like a device name and keeps its own.
    EXPECT_EQ(Entries(folder.file("dump")).join(u' '),
              QStringLiteral("1.pas 2.pas 3.pas 4.pas 5.pas Console.pas fs_scripts.json"));
    const CliRun build = cli({"build", folder.file("dump"), "-o", folder.file("back.db")}, folder);
    ASSERT_EQ(build.exitCode, 0) << build.err.toStdString();
    // The names in the folder are a matter of the dump alone: the mnemocodes come back from the
    // manifest, so "CON" and both spellings of "Café" are restored byte for byte.
    EXPECT_EQ(storedRows(folder.file("back.db")), storedRows(folder.file("s.db")));
}

TEST(CliDumpBuild, ManifestFormat) {
    TempFolder folder;
    makeRows(folder.file("s.db"),
             {
                 {I(1), I(1), T("A"), I(1), T("x"), T("a")},
                 {I(2), R(1.5), T("5"), T("true"), B(QByteArray("\0", 1)), B("\x01")},
                 {I(3), N, N, N, N, N},
                 {I(4), R(2.5e300), T("tab\there \"q\""), R(1e-7), T("y"), T("\xff")},
             });
    ASSERT_EQ(cli({"dump", "--store", folder.file("s.db"), "--out-dir", folder.file("d")}, folder)
                  .exitCode,
              0);
    EXPECT_EQ(ReadBytes(folder.file("d/fs_scripts.json")).toStdString(),
              "{\"format\": \"trelvane-fs_scripts 1\",\n"
              "\"rows\": [\n"
              "{\"id\": 1, \"npp\": 1, \"mnemocode\": \"A\", \"mnemocode_lc\": \"a\", \"its_lib\": "
              "1, \"fs_script\": {\"file\": \"A.pas\"}},\n"
              "{\"id\": 2, \"npp\": 1.5, \"mnemocode\": \"5\", \"mnemocode_lc\": {\"blob\": "
              "\"01\"}, \"its_lib\": \"true\", \"fs_script\": {\"file\": \"5.pas\", \"class\": "
              "\"blob\"}},\n"
              "{\"id\": 3, \"npp\": null, \"mnemocode\": null, \"mnemocode_lc\": null, "
              "\"its_lib\": null, \"fs_script\": null},\n"
              "{\"id\": 4, \"npp\": 2.5e+300, \"mnemocode\": \"tab\\there \\\"q\\\"\", "
              "\"mnemocode_lc\": {\"text_hex\": \"ff\"}, \"its_lib\": 1e-07, \"fs_script\": "
              "{\"file\": \"4.pas\"}}\n"
              "]}\n");
}

TEST(CliDumpBuild, DumpRefusesAFolderInTheWay) {
    // One state of the target folder that dump must leave alone. In err, {dir} stands for the
    // temporary folder and is filled in by Expand.
    struct Case {
        const char* name;
        std::map<QString, QByteArray> in; // below the folder; "out" is the dump folder
        QByteArray err;
    };
    // The second case shows that the right file name is not enough: "{}" is called fs_scripts.json
    // but names no format, so the folder does not pass for an earlier dump and the A.pas in it is
    // not overwritten.
    const std::vector<Case> cases = {
        {"a folder holding something else",
         {{"out/notes.txt", "mine"}},
         "trelvane-cli: \"{dir}out\" is neither empty nor an earlier dump (it holds no "
         "fs_scripts.json); nothing written.\n"},
        {"a manifest that is none",
         {{"out/fs_scripts.json", "{}"}, {"out/A.pas", "mine"}},
         "trelvane-cli: \"{dir}out\" is neither empty nor an earlier dump: "
         "{dir}out/fs_scripts.json:1: \"format\" must be \"trelvane-fs_scripts 1\"; nothing "
         "written.\n"},
        {"a file", {{"out", "mine"}}, "trelvane-cli: \"{dir}out\" is not a folder.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        makeRows(folder.file("s.db"), {{I(1), I(1), T("A"), I(1), T("x"), T("a")}});
        // The parent has to exist before the file is written. For "out/A.pas" that makes the
        // folder out; for plain "out" the parent is the temporary folder itself, and out becomes a
        // file.
        for (const auto& [path, bytes] : c.in) {
            QDir().mkpath(QFileInfo(folder.file(path)).path());
            WriteBytes(folder.file(path), bytes);
        }
        const CliRun run =
            cli({"dump", "--store", folder.file("s.db"), "--out-dir", folder.file("out")}, folder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), Expand(c.err, folder.path()).toStdString());
        // Both checks are needed: the bytes show that nothing was overwritten, the count that
        // nothing was added. The count is skipped where out is a file, which has no entries.
        for (const auto& [path, bytes] : c.in)
            EXPECT_EQ(ReadBytes(folder.file(path)), bytes);
        if (QFileInfo(folder.file("out")).isDir()) {
            EXPECT_EQ(Entries(folder.file("out")).size(), qsizetype(c.in.size()));
        }
    }
    // A store that cannot be read: no folder made either.
    TempFolder folder;
    // none.db was never made. The store has to be opened before the target folder is created, or a
    // mistyped store name would leave an empty folder behind.
    const CliRun run =
        cli({"dump", "--store", folder.file("none.db"), "--out-dir", folder.file("out")}, folder);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err,
              "trelvane-cli: " + EnginePrefix.toUtf8() + "unable to open database file.\n");
    EXPECT_FALSE(Exists(folder.file("out")));
}

TEST(CliDumpBuild, BuildRefusals) {
    const QByteArray head = "{\"format\": \"trelvane-fs_scripts 1\",\n\"rows\": [\n";
    // The rows passed in bring their own commas and their final line break; only the closing "]}"
    // is added.
    const auto manifest = [&](const QByteArray& rows) { return head + rows + "]}\n"; };
    const QByteArray at = "trelvane-cli: {dir}src/fs_scripts.json:";
    const QByteArray a =
        "{\"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": {\"file\": \"A.pas\"}}";
    const QStringList args = {"build", "{dir}src", "-o", "{dir}out.db"};
    // A run that fails at its work exits with 1, a command line that is wrong in itself with 2 and
    // the usage lines. The pair {"*", "src"} expects src alone in the folder afterwards, so
    // neither out.db nor a temporary may remain, even where row A had gone in before B.pas proved
    // missing. Values that a column would convert, such as the text "5" in npp, are refused rather
    // than stored as another class.
    const std::vector<CliCase> cases = {
        {"no manifest",
         args,
         {{"src/A.pas", "x"}},
         {},
         1,
         "",
         "trelvane-cli: Cannot open file \"{dir}src/fs_scripts.json\". No such file or "
         "directory.\n",
         {{"*", "src"}}},
        {"not JSON",
         args,
         {{"src/fs_scripts.json", manifest("{\"mnemocode\": \"A\" \"its_lib\": 1}\n")}},
         {},
         1,
         "",
         at + "3: expected \"}\"\n",
         {{"*", "src"}}},
        {"another format",
         args,
         {{"src/fs_scripts.json", "{\"format\": \"x\", \"rows\": []}"}},
         {},
         1,
         "",
         at + "1: \"format\" must be \"trelvane-fs_scripts 1\"\n",
         {{"*", "src"}}},
        {"a missing file, after a row that went in",
         args,
         {{"src/fs_scripts.json",
           manifest(a + ",\n{\"mnemocode\": \"B\", \"its_lib\": 1, \"fs_script\": {\"file\": "
                        "\"B.pas\"}}\n")},
          {"src/A.pas", "x"}},
         {},
         1,
         "",
         at + "4: Cannot open file \"{dir}src/B.pas\". No such file or directory.\n",
         {{"*", "src"}}},
        {"a repeated id",
         args,
         {{"src/fs_scripts.json",
           manifest("{\"id\": 3, \"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": null},\n"
                    "{\"id\": 3, \"mnemocode\": \"B\", \"its_lib\": 1, \"fs_script\": null}\n")}},
         {},
         1,
         "",
         at + "4: id 3 repeats the id of line 3.\n",
         {{"*", "src"}}},
        {"a text that npp would turn into an integer",
         args,
         {{"src/fs_scripts.json",
           manifest("{\"npp\": \"5\", \"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": "
                    "null}\n")}},
         {},
         1,
         "",
         at + "3: npp: the column cannot hold the text \"5\" (it would become integer)\n",
         {{"*", "src"}}},
        {"an integer that mnemocode would turn into text",
         args,
         {{"src/fs_scripts.json",
           manifest("{\"mnemocode\": 5, \"its_lib\": 1, \"fs_script\": null}\n")}},
         {},
         1,
         "",
         at + "3: mnemocode: the column cannot hold the integer 5 (it would become text)\n",
         {{"*", "src"}}},
        {"an id that is no integer",
         args,
         {{"src/fs_scripts.json",
           manifest("{\"id\": \"x\", \"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": "
                    "null}\n")}},
         {},
         1,
         "",
         at + "3: id: the column cannot hold the text \"x\"\n",
         {{"*", "src"}}},
        {"a column the table has not",
         args,
         {{"src/fs_scripts.json",
           manifest("{\"mnemocode\": \"A\", \"title\": 1, \"its_lib\": 1, \"fs_script\": "
                    "null}\n")}},
         {},
         1,
         "",
         at + "3: unknown column \"title\"\n",
         {{"*", "src"}}},
        {"a file outside the folder",
         args,
         {{"src/fs_scripts.json",
           manifest("{\"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": {\"file\": "
                    "\"../A.pas\"}}\n")}},
         {},
         1,
         "",
         at + "3: fs_script: \"file\" takes the plain name of a file in the folder.\n",
         {{"*", "src"}}},
        {"a row without its_lib",
         args,
         {{"src/fs_scripts.json", manifest("{\"mnemocode\": \"A\", \"fs_script\": null}\n")}},
         {},
         1,
         "",
         at + "3: the row gives no its_lib.\n",
         {{"*", "src"}}},
        {"an existing store without --force",
         args,
         {{"src/fs_scripts.json", manifest(a + "\n")}, {"src/A.pas", "x"}, {"out.db", "old"}},
         {},
         1,
         "",
         "trelvane-cli: \"{dir}out.db\" exists; give --force to replace it.\n",
         {{"*", "out.db\nsrc"}, {"out.db", "old"}}},
        {"no -o",
         {"build", "{dir}src"},
         {},
         {},
         2,
         "",
         "trelvane-cli: build needs -o STORE\n" + UsageLines(),
         {{"*", ""}}},
    };
    RunCliCases(cases);
}

// A manifest written by hand: no ids, keys or npp; the ids follow the largest given one.
TEST(CliDumpBuild, BuildFromAHandWrittenManifest) {
    TempFolder folder;
    QDir().mkpath(folder.file("src"));
    // The layout is free: "rows" follows on the first line and a row spreads over two. A script
    // may stand in the manifest as a string instead of naming a file.
    WriteBytes(folder.file("src/fs_scripts.json"),
               "{\"format\": \"trelvane-fs_scripts 1\", \"rows\": [\n"
               "  {\"mnemocode\": \"Отчёт\", \"its_lib\": 1,\n"
               "   \"fs_script\": {\"file\": \"report.pas\"}},\n"
               "  {\"id\": 5, \"mnemocode\": \"Main\", \"its_lib\": 0,\n"
               "   \"fs_script\": \"uses\\n  '${ОТЧЁТ}';\\n\"},\n"
               "  {\"mnemocode\": \"Last\", \"its_lib\": 0, \"fs_script\": null}\n"
               "]}\n");
    WriteBytes(folder.file("src/report.pas"), "unit body\r\n");
    // Not a database at all, only three bytes: --force replaces whatever file has the name.
    WriteBytes(folder.file("out.db"), "old");
    const CliRun run =
        cli({"build", folder.file("src"), "-o", folder.file("out.db"), "--force"}, folder);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(Entries(folder.path()).join(u' '), QStringLiteral("out.db src"));
    // The largest given id is 5, so the rows without one get 6 and 7 in manifest order. Отчёт
    // stands before the row with id 5 and still gets 6, which means that all given ids must be
    // known before the first one is handed out. The empty first column is the npp that no row
    // gave.
    EXPECT_EQ(cli({"list", "--store", folder.file("out.db")}, folder).out,
              QStringLiteral("npp\tmnemocode\tits_lib\tid\n"
                             "\tMain\tFalse\t5\n"
                             "\tОтчёт\tTrue\t6\n"
                             "\tLast\tFalse\t7\n")
                  .toUtf8());
    // Main refers to ${ОТЧЁТ} in capitals while the mnemocode is Отчёт, and mnemocode_lc was not
    // given for either. check must still have nothing to say about the built store.
    const CliRun check = cli({"check", "--store", folder.file("out.db")}, folder);
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out, "");
}

// build --force over a store that another process holds open. Linux renames the new file over
// the old name and the holder keeps reading the file it opened; Windows refuses to replace a
// file that SQLite holds open (it opens without FILE_SHARE_DELETE), and the build fails with the
// system's reason. Either way the outcome is whole: the new store in place, or the old one
// untouched and no temporary left.
TEST(CliDumpBuild, ForcedBuildOverAStoreHeldOpen) {
    TempFolder folder;
    makeRows(folder.file("out.db"), {{I(1), I(1), T("Old"), I(0), T("old"), T("old")}});
    const QStringList before = storedRows(folder.file("out.db"));
    QDir().mkpath(folder.file("src"));
    WriteBytes(
        folder.file("src/fs_scripts.json"),
        "{\"format\": \"trelvane-fs_scripts 1\",\n\"rows\": [\n"
        "{\"npp\": 1, \"mnemocode\": \"New\", \"its_lib\": 0, \"fs_script\": \"new\"}\n]}\n");
    // Holds the store from before the build starts until the build has ended, so the replacement
    // itself meets the open file.
    LockHolder holder(folder.file("out.db"));
    const CliRun run =
        cli({"build", folder.file("src"), "-o", folder.file("out.db"), "--force"}, folder);
    // Let go before the store is read again, so the checks below do not depend on the holder.
    holder.release();
    // The branch goes by the outcome and not by the platform: whichever way the system decides,
    // the matching state of the store is checked in full.
    if (run.exitCode == 0) {
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(cli({"list", "--store", folder.file("out.db")}, folder).out,
                  "npp\tmnemocode\tits_lib\tid\n1\tNew\tFalse\t1\n");
    } else {
        EXPECT_EQ(run.exitCode, 1);
        // Only the beginning is compared, because the reason after the file name is in the
        // system's words.
        EXPECT_TRUE(QString::fromUtf8(run.err).startsWith(
            QStringLiteral("trelvane-cli: Cannot create file \"") +
            QDir::toNativeSeparators(folder.file("out.db"))))
            << run.err.toStdString();
        EXPECT_EQ(storedRows(folder.file("out.db")), before);
    }
    EXPECT_EQ(Entries(folder.path()).join(u' '), QStringLiteral("out.db src"));
}

// A build that a file-size limit stops part way leaves neither a store nor its temporary.
TEST(CliDumpBuild, InterruptedBuildLeavesNothing) {
    TempFolder folder;
    QDir().mkpath(folder.file("src"));
    QByteArray rows;
    const QByteArray script(64 * 1024, 'x');
    // Forty scripts of 64 KiB make 2560 KiB, five times the limit of 512 KiB set below, so the
    // store cannot be completed. The first few still fit, which puts the failure in the middle of
    // the writing.
    for (int i = 0; i < 40; ++i) {
        const QByteArray name = "S" + QByteArray::number(i);
        rows += "{\"mnemocode\": \"" + name + "\", \"its_lib\": 0, \"fs_script\": {\"file\": \"" +
                name + ".pas\"}}" + (i < 39 ? ",\n" : "\n");
        WriteBytes(folder.file("src/" + name + ".pas"), script);
    }
    WriteBytes(folder.file("src/fs_scripts.json"),
               "{\"format\": \"trelvane-fs_scripts 1\",\n\"rows\": [\n" + rows + "]}\n");
    QProcess child;
    child.setWorkingDirectory(folder.path());
    // The limit belongs to the child process and has to be set up before start, which is why this
    // test drives QProcess itself instead of going through cli.
    ASSERT_TRUE(LimitChildFileSize(child, 512 * 1024));
    child.start(CliPath(), {"build", folder.file("src"), "-o", folder.file("out.db")});
    ASSERT_TRUE(child.waitForFinished(120000));
    // On Linux, passing the limit raises SIGXFSZ, which kills a process by default. A normal exit
    // with code 1 shows that the program lived through the failed write, as it must to remove its
    // temporary file.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 1);
    // The message has to come by way of SQLite, whose errors carry this prefix; the wording after
    // it is left open.
    EXPECT_TRUE(child.readAllStandardError().startsWith("trelvane-cli: " + EnginePrefix.toUtf8()));
    EXPECT_EQ(Entries(folder.path()).join(u' '), QStringLiteral("src"));
}

// What build reads of its folder: regular files standing in it, of a size a value may have. A
// link, a FIFO or a device in the folder is refused by name, and nothing is left behind.
TEST(CliDumpBuild, BuildReadsOnlyRegularFilesOfItsFolder) {
    const QByteArray manifest = "{\"format\": \"trelvane-fs_scripts 1\",\n\"rows\": [\n"
                                "{\"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": "
                                "{\"file\": \"A.pas\"}}\n]}\n";
    const QByteArray at = "trelvane-cli: {dir}src/fs_scripts.json:3: ";
    const QStringList args = {"build", "{dir}src", "-o", "{dir}out.db"};
    const std::vector<CliCase> cases = {
        {"a link to a file outside",
         args,
         {{"src/fs_scripts.json", manifest}},
         {},
         1,
         "",
         at + "\"{dir}src/A.pas\" is a link; only regular files of the folder are read.\n",
         {{"*", "src"}}},
        {"a FIFO",
         args,
         {{"src/fs_scripts.json", manifest}},
         {},
         1,
         "",
         at + "\"{dir}src/A.pas\" is no regular file (a FIFO, a device or a socket); only regular "
              "files of the folder are read.\n",
         {{"*", "src"}}},
        {"a link to an endless device",
         args,
         {{"src/fs_scripts.json", manifest}},
         {},
         1,
         "",
         at + "\"{dir}src/A.pas\" is a link; only regular files of the folder are read.\n",
         {{"*", "src"}}},
        {"a file larger than a value",
         args,
         {{"src/fs_scripts.json", manifest}},
         {},
         1,
         "",
         at + "\"{dir}src/A.pas\" is larger than a value of the store may be (1000000000 "
              "bytes)\n",
         {{"*", "src"}}},
        {"a manifest that is a link",
         args,
         {{"elsewhere.json", manifest}, {"src/A.pas", "x"}},
         {},
         1,
         "",
         "trelvane-cli: \"{dir}src/fs_scripts.json\" is a link; only regular files of the folder "
         "are read.\n",
         {{"*", "elsewhere.json\nsrc"}}},
    };
    // Counts the cases as the callback is called for them, so the switch has to follow the order
    // of the table. A case put in or moved there needs the same change here.
    std::size_t index = 0;
    // An ASSERT inside leaves only the lambda. The case then goes on without its link or FIFO and
    // fails on the message as well.
    RunCliCases(cases, [&](const QString& dir) {
        const QByteArray a = (dir + "src/A.pas").toUtf8();
        switch (index++) {
        case 0:
            ASSERT_TRUE(MakeSymlink("/etc/passwd", a));
            break;
        case 1:
            // Opening a FIFO for reading waits until someone writes to it, and nobody does here.
            // The kind of file must be found out before it is opened, or build would hang.
            ASSERT_TRUE(MakeFifo(a));
            break;
        case 2:
            // Reading this device never comes to an end. The refusal has to rest on the link
            // itself and not on what reading it yields.
            ASSERT_TRUE(MakeSymlink("/dev/zero", a));
            break;
        case 3: // sparse: no disk taken
            WriteBytes(dir + "src/A.pas", "");
            // One byte more than the 1000000000 that the message allows, so the bound itself is
            // tested.
            ASSERT_TRUE(SetFileSize(a, 1000000001));
            break;
        case 4:
            // The target is a valid manifest and src/A.pas is there too, so the build has no
            // reason to fail except that the manifest is a link.
            ASSERT_TRUE(MakeSymlink((dir + "elsewhere.json").toUtf8(),
                                    (dir + "src/fs_scripts.json").toUtf8()));
            break;
        }
    });
}

TEST(CliDumpBuild, BuildRefusesWhatIsNoStoreOfItsManifest) {
    const QByteArray head = "{\"format\": \"trelvane-fs_scripts 1\",\n\"rows\": [\n";
    const QByteArray at = "trelvane-cli: {dir}src/fs_scripts.json:";
    const QStringList args = {"build", "{dir}src", "-o", "{dir}out.db"};
    const std::vector<CliCase> cases = {
        {"a row without an id after the largest id there is",
         args,
         {{"src/fs_scripts.json",
           head + "{\"id\": 9223372036854775807, \"mnemocode\": \"A\", \"its_lib\": 1, "
                  "\"fs_script\": null},\n"
                  "{\"mnemocode\": \"B\", \"its_lib\": 1, \"fs_script\": null}\n]}\n"}},
         {},
         1,
         "",
         at + "4: the row gives no id, and none is left after the largest, "
              "9223372036854775807.\n",
         {{"*", "src"}}},
        {"the manifest as a script's file",
         args,
         {{"src/fs_scripts.json", head + "{\"mnemocode\": \"Self\", \"its_lib\": 0, "
                                         "\"fs_script\": {\"file\": \"fs_scripts.json\"}}\n]}\n"}},
         {},
         1,
         "",
         at + "3: fs_script: \"file\" names the manifest itself.\n",
         {{"*", "src"}}},
        {"a message that quotes control characters",
         args,
         {{"src/fs_scripts.json",
           head + "{\"mnemocode\": \"A\", \"id\": \"\\u001b[2J\", \"its_lib\": 1, "
                  "\"fs_script\": null}\n]}\n"}},
         {},
         1,
         "",
         at + "3: id: the column cannot hold the text \"\\x1B[2J\"\n",
         {{"*", "src"}}},
        {"options for a store it does not read",
         {"build", "{dir}src", "-o", "{dir}out.db", "--store", "{dir}x.db"},
         {},
         {},
         2,
         "",
         "trelvane-cli: --store does not go with build\n" + UsageLines(),
         {{"*", ""}}},
        {"an empty folder name",
         {"build", "", "-o", "{dir}out.db"},
         {},
         {},
         2,
         "",
         "trelvane-cli: build takes a path, not an empty text\n" + UsageLines(),
         {{"*", ""}}},
        {"an empty store name",
         {"dump", "--out-dir", ""},
         {},
         {},
         2,
         "",
         "trelvane-cli: --out-dir takes a path, not an empty text\n" + UsageLines(),
         {{"*", ""}}},
    };
    RunCliCases(cases);
}

// A dump stopped part way (here by a folder standing where a script's file goes) is known as
// one: build refuses the folder, and the next dump completes it, removing the files of rows
// that are gone meanwhile.
TEST(CliDumpBuild, AnInterruptedDumpIsCompletedByTheNext) {
    TempFolder folder;
    const QString store = folder.file("s.db");
    makeRows(store, {{I(2), I(1), T("A"), I(1), T("old a"), T("a")},
                     {I(3), I(2), T("B"), I(1), T("old b"), T("b")},
                     {I(4), I(3), T("C"), I(1), T("old c"), T("c")}});
    const QString dir = folder.file("d/");
    ASSERT_EQ(cli({"dump", "--store", store, "--out-dir", dir}, folder).exitCode, 0);
    // Kept from the finished dump, to be compared after the stopped one.
    const QByteArray manifest = ReadBytes(dir + "fs_scripts.json");

    // The INSERT names no columns and so follows the table's own order, in which D gets the id 1;
    // the DELETE further down finds it by that id. All three older scripts change too, so a file
    // written again can be told from one left over.
    ExecSql(store, "UPDATE fs_scripts SET fs_script = 'new ' || mnemocode; "
                   "INSERT INTO fs_scripts VALUES (4, 'D', 1, 1, 'new d', 'd')");
    // The file has to go first, since a folder cannot be made under a name that a file holds. The
    // folder inside keeps C.pas from being empty, so it cannot simply be replaced or removed as an
    // empty one could.
    QFile::remove(dir + "C.pas");
    QDir().mkpath(dir + "C.pas/in the way");
    const CliRun stopped = cli({"dump", "--store", store, "--out-dir", dir}, folder);
    ASSERT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(ReadBytes(dir + "A.pas"), "new A"); // written before the stop
    EXPECT_EQ(ReadBytes(dir + "D.pas"), "new d");
    // The manifest is still the earlier one although A.pas and D.pas are new, so it is replaced
    // only after the scripts. Its rows no longer match the files beside it, and build must not
    // take the pair for a finished dump.
    EXPECT_EQ(ReadBytes(dir + "fs_scripts.json"), manifest);

    const CliRun build = cli({"build", dir, "-o", folder.file("out.db")}, folder);
    EXPECT_EQ(build.exitCode, 1);
    EXPECT_EQ(build.err, "trelvane-cli: \"" + dir.toUtf8() +
                             "\" holds a dump that did not finish (it was stopped while it wrote); "
                             "run dump into it again to complete it.\n");
    EXPECT_FALSE(Exists(folder.file("out.db")));

    // Meanwhile D goes; the next dump completes the folder and takes the file D.pas along.
    ExecSql(store, "DELETE FROM fs_scripts WHERE id = 1");
    QDir(dir + "C.pas").removeRecursively();
    const CliRun again = cli({"dump", "--store", store, "--out-dir", dir}, folder);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(Entries(dir).join(u' '), QStringLiteral("A.pas B.pas C.pas fs_scripts.json"));
    EXPECT_EQ(ReadBytes(dir + "C.pas"), "new C");
    // No --force is needed, because the refused build above left no out.db. That build accepts the
    // folder now shows that a completed dump no longer counts as unfinished.
    ASSERT_EQ(cli({"build", dir, "-o", folder.file("out.db")}, folder).exitCode, 0);
    EXPECT_EQ(storedRows(folder.file("out.db")), storedRows(store));
}
