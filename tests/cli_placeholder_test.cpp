// Messages that quote a path, a mnemocode or a value holding "%1" or "%2": each quoted text
// stays as given, whatever placeholders it seems to hold.

#include "tests/cli_fixture.h"
#include "tests/store_fixture.h"
#include "tests/test_data.h"

#include <QDir>
#include <QFile>

using namespace tvtest;

namespace {

// A script whose first uses section names these references, from line 3 on.
QString uses(const char* refs) {
    // The result is an SQL expression, not the script itself: char(10) makes the line breaks, and
    // refs lands inside a quoted SQL text, so its own quotes must come doubled. The single arg()
    // call does not scan what it inserts, so a "%1" within refs survives.
    return QStringLiteral("'program P;' || char(10) || 'uses' || char(10) || '%1;'")
        .arg(QString::fromLatin1(refs));
}

// In the folder "%1x%2": a store whose rows quote placeholders, one without the table, and a
// file that is one endless line.
void prepare(const QString& dir) {
    // Joined with "+", as arg() would take the folder's own name for placeholders. dir has to end
    // in a slash.
    const QString folder = dir + "%1x%2/";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString insert = QStringLiteral("INSERT INTO fs_scripts (npp, mnemocode, its_lib, id, "
                                          "fs_script, mnemocode_lc) VALUES ");
    // Script 1 names "%2lib", which no row has, and the library "%1". Libraries "%1" and "%2" name
    // each other, which gives the cycle %1 -> %2 -> %1 that check reports.
    ExecSql(folder + "Trelvane.db", QString::fromLatin1(StandardTable) + u';' + insert +
                                        "(1, 'Main%1', 0, 1, " + uses("  ''${%2lib}'', ''${%1}''") +
                                        ", 'main%1'), (2, '%1', 1, 2, " + uses("  ''${%2}''") +
                                        ", '%1'), (3, '%2', 1, 3, " + uses("  ''${%1}''") +
                                        ", '%2');");
    // A valid database without fs_scripts, so the error comes from the engine and the path in
    // front of it is what is tested.
    ExecSql(folder + "Empty.db", "CREATE TABLE other (a);");
    // /dev/zero yields zero bytes without end and never a line break, so reading stops only at the
    // line limit of 268435456 bytes (256 * 1024 * 1024). The link puts the folder's name into the
    // message.
    ASSERT_TRUE(QFile::link("/dev/zero", folder + "zero"));
}

} // namespace

TEST(CliPlaceholders, QuotedTextKeepsItsPercentSigns) {
    // Shared by the cases that read the three rows; the others name their own store or file.
    const QStringList store = {"--store", "{dir}%1x%2/Trelvane.db", "--program-dir", "{dir}"};
    // In the export of script 1, '${%2lib}' comes out as '%2lib.pas' although no library has that
    // key, and the '${%1}' after it stands unchanged.
    const std::vector<CliCase> cases = {
        {"check: mnemocodes and references",
         QStringList{"check"} + store,
         {},
         {},
         1,
         "Main%1#1:3: error: ${%2lib}: no library row has the key \"%2lib\" [missing_library]\n"
         "%1#2:3: warning: ${%2}: libraries reach each other: %1 -> %2 -> %1 [cycle]\n",
         "trelvane-cli: check: 1 error(s), 1 warning(s) in 3 row(s)\n"},
        {"check: the store's path",
         {"check", "--store", "{dir}%1x%2/Empty.db"},
         {},
         {},
         1,
         "{dir}%1x%2/Empty.db: error: [FireDAC][Phys][SQLite] ERROR: no such table: "
         "fs_scripts. [store]\n",
         "trelvane-cli: check: 1 error(s), 0 warning(s) in 0 row(s)\n"},
        {"export: a reference to a missing library",
         QStringList{"export", "--id", "1"} + store,
         {},
         {},
         0,
         "program P;\nuses\n  '%2lib.pas', '${%1}';\n",
         "trelvane-cli: Main%1:3: warning: ${%2lib}: no such library\n"},
        {"export: a mnemocode that no script has",
         QStringList{"export", "--mnemocode", "%2x%1"} + store,
         {},
         {},
         1,
         "",
         "trelvane-cli: no script with mnemocode \"%2x%1\"\n"},
        {"expand: a file in the folder that is one endless line",
         {"expand", "{dir}%1x%2/zero"},
         {},
         {},
         1,
         "",
         "trelvane-cli: \"{dir}%1x%2/zero\" has a line longer than 268435456 bytes.\n"},
        {"expand: a file missing from the folder",
         {"expand", "{dir}%1x%2/none.pas"},
         {},
         {},
         1,
         "",
         "trelvane-cli: Cannot open file \"{dir}%1x%2/none.pas\". No such file or directory.\n"},
    };
    // prepare is handed over and not called here, because it needs the folder in which the cases
    // run.
    RunCliCases(cases, prepare);
}
