// trelvane-cli against hostile and unlucky input: endless libraries, arguments that are not
// UTF-8, scripts that fail part way, files that would replace each other, variables that name
// each other, long lines, endless inputs, a full file, control characters from the store.

#include "core/expansion.h"
#include "core/line_list.h"
#include "core/save_encoding.h"
#include "tests/cli_fixture.h"
#include "tests/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

using namespace tvtest;

namespace {

QByteArray saved(const char* text) {
    tv::LineList lines;
    lines.setText(QString::fromUtf8(text));
    return tv::SaveEncoding::system().encode(lines.text());
}

QJsonArray records(const CliRun& run) {
    return QJsonDocument::fromJson(run.out).array();
}

} // namespace

// A chain of libraries each using the next, far deeper than any stack: each file once.
TEST(CliHostile, DeepChainOfLibraries) {
    TempFolder folder;
    const QString db = folder.file("Trelvane.db");
    constexpr int Length = 100000;
    MakeStore(db, {{1, "Top", 0, "uses\r\n  ${L0};"}});
    ExecSql(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < %1) "
                               "INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, "
                               "mnemocode_lc) SELECT i, 'L' || i, 1, CASE WHEN i < %1 THEN "
                               "'uses' || char(13, 10) || '  ${L' || (i + 1) || '};' ELSE "
                               "'uses' || char(13, 10) || '  ${L99990};' END, 'l' || i FROM n")
                    .arg(Length - 1));
    const CliRun run =
        RunCli({"export", "--id", "1", "--deep", "--dry-run", "--program-dir", folder.path()},
               folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.left(2000).toStdString();
    // The last library closes a cycle back into the chain, reported by name.
    EXPECT_TRUE(run.err.startsWith("trelvane-cli: L99999:2: warning: ${L99990}: cycle L99990 -> "
                                   "L99991 -> "))
        << run.err.left(300).toStdString();
    EXPECT_TRUE(run.err.endsWith("L99999 -> L99990\n"));
    const QList<QByteArray> lines = run.out.split('\n');
    QSet<QByteArray> paths;
    for (const QByteArray& line : lines)
        if (line.contains('\t'))
            paths.insert(line.left(line.indexOf('\t')));
    EXPECT_EQ(paths.size(), Length);
    EXPECT_EQ(lines.size() - 1, Length); // a line a file, then the last break
    EXPECT_TRUE(paths.contains((folder.path() + "FS/lib/L99999.pas").toUtf8()));
}

// Arguments that are not UTF-8 are refused by name, and nothing is written: decoded with
// substitutes they would name other files.
TEST(CliHostile, ArgumentsThatAreNotUtf8) {
    struct Case {
        const char* name;
        QList<QByteArray> args;
        QByteArray err;
    };
    const std::vector<Case> cases = {
        {"--program-dir",
         {"export", "--id", "1", "--program-dir", "pd\xff"},
         "trelvane-cli: the value of --program-dir is not UTF-8: \"pd\\xFF\"\n"},
        {"--program-dir=",
         {"export", "--id", "1", "--program-dir=pd\xff"},
         "trelvane-cli: the value of --program-dir is not UTF-8: \"pd\\xFF\"\n"},
        {"-o",
         {"expand", "in.pas", "-o", "out\xff"},
         "trelvane-cli: the value of -o is not UTF-8: \"out\\xFF\"\n"},
        {"--out-dir",
         {"export", "--all", "--out-dir", "o\xfe\xff", "--program-dir", "."},
         "trelvane-cli: the value of --out-dir is not UTF-8: \"o\\xFE\\xFF\"\n"},
        {"--store",
         {"list", "--store", "s\xc3"},
         "trelvane-cli: the value of --store is not UTF-8: \"s\\xC3\"\n"},
        {"an input that exists",
         {"expand", "in\xff.pas"},
         "trelvane-cli: an argument is not UTF-8: \"in\\xFF.pas\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        WriteBytes(folder.file("in.pas"), "x");
        WriteBytes(folder.path().toUtf8() + "in\xff.pas", "x");
        const QStringList before = Entries(folder.path());
        const CliRun run = RunCliBytes(c.args, folder.path());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.toStdString(), (c.err + UsageLines()).toStdString());
        EXPECT_EQ(Entries(folder.path()), before);
    }
}

// A script that fails part way: by default the run stops there, --keep-going goes on; either
// way the records of what was done are printed, the error in the failing script's record.
TEST(CliHostile, AFailingScriptInAll) {
    const QString longName = QString(300, u'n');
    struct Case {
        const char* name;
        QStringList more;
        QStringList written;
        int records;
    };
    const std::vector<Case> cases = {
        {"the first failure ends the run", {}, {"A.pas"}, 2},
        {"--keep-going", {"--keep-going"}, {"A.pas", "C.pas"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        MakeStore(folder.file("Trelvane.db"), {{1, "A", 0, "uses\r\n  ${Lib};"},
                                               {2, longName, 0, "too long a name"},
                                               {3, "C", 0, "c"},
                                               {4, "Lib", 1, "unit Lib;"}});
        const CliRun run = RunCli(QStringList{"export", "--all", "--out-dir", "out", "--json",
                                              "--program-dir", folder.path()} +
                                      c.more,
                                  folder.path());
        EXPECT_EQ(run.exitCode, 1);
        const QString reason = "Cannot create file \"" + folder.path() + "out/" + longName +
                               ".pas\". File name too long.";
        EXPECT_EQ(run.err.toStdString(),
                  ("trelvane-cli: " + longName + ": error: " + reason + "\n").toStdString());
        const QJsonArray all = records(run);
        ASSERT_EQ(all.size(), c.records);
        EXPECT_TRUE(all[0].toObject()["error"].isNull());
        EXPECT_EQ(all[0].toObject()["files"].toArray().size(), 1);
        EXPECT_EQ(all[1].toObject()["error"].toString(), reason);
        EXPECT_TRUE(all[1].toObject()["output"].isNull());
        EXPECT_EQ(Entries(folder.path() + "out"), c.written);
        EXPECT_EQ(Entries(folder.path() + "FS/lib"), QStringList{"Lib.pas"});
    }
}

// With the library folder as the output folder, a script named like a library would replace
// the library's file, or the library the script's: the second to come is refused before it is
// written, whichever it is.
TEST(CliHostile, AScriptAndALibraryNeverShareAFile) {
    struct Case {
        const char* name;
        int libraryUserNpp; // the script that uses the library comes first or last
        QByteArray err;
        QByteArray file;
    };
    const std::vector<Case> cases = {
        {"the library first", 0,
         "trelvane-cli: Lib: error: the result of script \"Lib\" would replace the file of "
         "library ${Lib} written in this run: {dir}out/Lib.pas.\n",
         saved("unit Lib;")},
        {"the script first", 5,
         "trelvane-cli: User: error: library ${Lib} would replace the result of script \"Lib\" "
         "written in this run: {dir}FS/lib/Lib.pas.\n",
         saved("a script named like the library")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString db = folder.file("Trelvane.db");
        MakeStore(db, {{1, "Lib", 1, "unit Lib;"},
                       {2, "User", 0, "uses\r\n  ${Lib};"},
                       {3, "Lib", 0, "a script named like the library"}});
        ExecSql(db, QStringLiteral("UPDATE fs_scripts SET npp = %1 WHERE id = 2; "
                                   "UPDATE fs_scripts SET npp = 1 WHERE id = 3")
                        .arg(c.libraryUserNpp));
        ASSERT_TRUE(QDir().mkpath(folder.path() + "FS/lib"));
        ASSERT_TRUE(QFile::link(folder.path() + "FS/lib", folder.path() + "out"));
        const CliRun run = RunCli(
            {"export", "--all", "--out-dir", "out", "--json", "--program-dir", folder.path()},
            folder.path());
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.toStdString(), Expand(c.err, folder.path()).toStdString());
        EXPECT_EQ(ReadBytes(folder.path() + "FS/lib/Lib.pas"), c.file);
        const QJsonArray all = records(run);
        ASSERT_EQ(all.size(), 2);
        EXPECT_FALSE(all[1].toObject()["error"].isNull());
    }
}

// Every record names every library its script depends on, the ones an earlier script wrote
// marked so, and each reference's own file, as the run without --deep does.
TEST(CliHostile, DeepRecordsListSharedLibraries) {
    TempFolder folder;
    MakeStore(folder.file("Trelvane.db"), {{1, "One", 0, "uses\r\n  ${A};"},
                                           {2, "Two", 0, "uses\r\n  ${a},\r\n  ${B};"},
                                           {3, "A", 1, "uses\r\n  ${B};"},
                                           {4, "B", 1, "unit B;"}});
    const CliRun run = RunCli(
        {"export", "--all", "--out-dir", "out", "--deep", "--json", "--program-dir", folder.path()},
        folder.path());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString lib = folder.path() + "FS/lib/";
    const auto files = [&](int record) {
        QStringList listed;
        for (const QJsonValue& f : records(run)[record].toObject()["files"].toArray())
            listed << f.toObject()["path"].toString().mid(lib.size()) +
                          (f.toObject()["already_written"].toBool() ? " earlier" : "");
        return listed;
    };
    EXPECT_EQ(files(0), (QStringList{"B.pas", "A.pas"}));
    EXPECT_EQ(files(1), (QStringList{"B.pas earlier", "a.pas", "B.pas earlier"}));
}

// Variables that name each other many times over stop at the documented bound, with a clear
// message, instead of exhausting memory; a thousand --var options are no burden either.
TEST(CliHostile, VariablesThatMultiply) {
    const QString thousand = [] {
        QString s;
        for (int i = 0; i < 1000; ++i)
            s += "$(B)";
        return s;
    }();
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << "--var" << QStringLiteral("V%1=v%2").arg(i).arg(i);
    const std::vector<CliCase> cases = {
        {"a thousandfold three times over",
         {"expand", "--var", "A=" + thousand, "--var", "B=" + QString(thousand).replace("B", "C"),
          "--var", "C=" + QString(thousand).replace("B", "D"), "--var", "D=x"},
         {},
         "$(A)\n",
         1,
         "",
         ("trelvane-cli: " + tv::ExpansionTooLongText(tv::ExpansionLimit) + ".\n").toUtf8()},
        {"twenty thousand --var",
         many + QStringList{"expand"},
         {},
         "$(V19999)$(v7)\n",
         0,
         "v19999v7\n",
         ""},
    };
    RunCliCases(cases);
}

// Long lines, endless inputs and a file that cannot be written whole.
TEST(CliHostile, InputsAndOutputs) {
    const QByteArray dollars = QByteArray(800000, '$').replace("$$", "$(") + ")";
    TempFolder folder;
    WriteBytes(folder.file("dollars.pas"), dollars);
    // 800 KB of "$(" on one line with a ")" at its end: one pass, no macro left.
    CliRun run = RunCli({"expand", "--strict", "dollars.pas"}, folder.path());
    EXPECT_EQ(run.exitCode, 0) << run.err.left(200).toStdString();
    EXPECT_EQ(run.out, dollars + "\n");

    // An input that never ends a line is stopped at the bound.
    run = RunCli({"expand", "/dev/zero"}, folder.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "trelvane-cli: \"/dev/zero\" has a line longer than 268435456 bytes.\n");

    // Many lines through a pipe come out as they went in.
    QByteArray lines;
    for (int i = 0; i < 200000; ++i)
        lines += "line $(Lib_Dir) " + QByteArray::number(i) + "\n";
    run = RunCli({"expand"}, folder.path(), lines);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QByteArray(lines).replace("$(Lib_Dir)", "lib/"));

    // A file that cannot be written whole: which one, and why; the old one stays.
    WriteBytes(folder.file("out.pas"), "old");
    WriteBytes(folder.file("big.pas"), QByteArray(100000, 'x'));
    run = RunCliBytes({"expand", "big.pas", "-o", "out.pas"}, folder.path(),
                      "trap '' XFSZ; ulimit -f 8");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "trelvane-cli: Cannot write file \"out.pas\". File too large.\n");
    EXPECT_EQ(ReadBytes(folder.file("out.pas")), "old");
    EXPECT_EQ(Entries(folder.path()), (QStringList{"big.pas", "dollars.pas", "out.pas"}));
}

// Control characters from the store reach the terminal escaped, one warning to a line.
TEST(CliHostile, ControlCharactersAreEscaped) {
    TempFolder folder;
    MakeStore(folder.file("Trelvane.db"),
              {{1, "Esc\x1b[31mRed", 0, "uses\r\n  ${Lib\x1b]0;title\x07X};"},
               {2, QStringLiteral("Two\nlines\u009b"), 0, "x"}});
    CliRun run = RunCli({"list", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.out, "npp\tmnemocode\tits_lib\tid\n"
                       "1\tEsc\\x1B[31mRed\tFalse\t1\n"
                       "2\tTwo\\nlines\\u009B\tFalse\t2\n");
    run = RunCli({"export", "--id", "1", "--program-dir", folder.path()}, folder.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err.toStdString(), "trelvane-cli: Esc\\x1B[31mRed:2: warning: "
                                     "${Lib\\x1B]0;title\\x07X}: no such library\n");
}
