// trelvane-cli check over real store files: each kind of problem on a store of its own, human
// and JSON output, exit codes.

#include "tests/cli_fixture.h"
#include "tests/store_fixture.h"

using namespace tvtest;

namespace {

// A row as SQL values: npp, mnemocode, its_lib, id, fs_script, mnemocode_lc.
QString row(const QString& values) {
    // The values go into the statement as they stand, so the caller quotes its own text and may
    // pass SQL expressions such as char(13, 10) or NULL. The trailing semicolon lets rows be
    // joined with + into one script.
    return QStringLiteral("INSERT INTO fs_scripts (npp, mnemocode, its_lib, id, fs_script, "
                          "mnemocode_lc) VALUES (%1);")
        .arg(values);
}

// A script whose first uses section names these references, one entry line each (line 3 on).
QString uses(const QStringList& refs) {
    QString text = QStringLiteral("'program Main;' || char(13, 10) || 'uses'");
    // Doubled quotes inside the SQL literal leave one quote in the stored script. The last entry
    // takes the semicolon that closes the section, the others a comma: for Blank and Missing the
    // script holds '${Blank}', and then '${Missing}';. An empty list would leave "uses" with no
    // semicolon after it.
    for (qsizetype i = 0; i < refs.size(); ++i)
        text += QStringLiteral(" || char(13, 10) || '  ''${%1}''%2'")
                    .arg(refs[i], i + 1 == refs.size() ? u";" : u",");
    return text;
}

// Main names Lib, whose row comes after it, so a check that judged a reference before it had read
// the later rows would report a missing library here.
const QString CleanRows = row("1, 'Main', 0, 1, " + uses({"Lib"}) + ", 'main'") +
                          row("2, 'Lib', 1, 2, 'unit body', 'lib'");

struct CheckCase {
    const char* name;
    QString sql; // after the standard table, unless it makes its own
    // 1 as soon as one finding is an error; 0 when there are warnings alone or no findings.
    int exitCode;
    // Standard output in full. {dir} stands for the case's temporary folder, whose path differs
    // from run to run.
    QByteArray out;
    // The text after "trelvane-cli: check: " on standard error; the runner adds that prefix and
    // the newline.
    QByteArray summary;
    // Last, with a default, so that a case leaves it out unless it makes a table of its own or
    // wants none at all.
    bool standardTable = true;
};

// Makes a new store for each case, runs check on it and compares the exit code and both streams
// exactly. A finding too many, or two in another order, fails the case just as a missing one does.
void runCheckCases(const std::vector<CheckCase>& cases, const QStringList& extra = {}) {
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString db = folder.file("Trelvane.db");
        // The added semicolon separates the table's statement from the case's first INSERT.
        ExecSql(db,
                (c.standardTable ? QString::fromLatin1(StandardTable) + u';' : QString()) + c.sql);
        const CliRun run = RunCli(QStringList{"check", "--store", db} + extra, folder.path());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out.toStdString(), Expand(c.out, folder.path()).toStdString());
        // The summary is expected for a store without findings too, where standard output stays
        // empty.
        EXPECT_EQ(run.err.toStdString(), "trelvane-cli: check: " + c.summary.toStdString() + "\n");
    }
}

} // namespace

TEST(CliCheck, EachKindOfProblem) {
    // Several cases carry a row that must not count. Plain exists but has its_lib 0, so a
    // reference to it is still missing. In the Dup case ids 7 and 3 share a key and the finding
    // names 3, the lowest, though 7 has the lower npp; id 9 is no library and is left out. Row a/b
    // exists as a library, yet the reference to it is refused. Text 'false', NULL and 1.0 in
    // its_lib draw no finding. Zero names a missing library, but its id of 0 keeps its section
    // from being parsed.
    const std::vector<CheckCase> cases = {
        {"a store without problems", CleanRows, 0, "", "0 error(s), 0 warning(s) in 2 row(s)"},
        {"mnemocode_lc not the lower-cased mnemocode",
         row("1, 'Main', 0, 1, 'x', 'Main'") + row("2, ' Lib ', 1, 2, 'x', ' lib '"), 1,
         "Main#1: error: mnemocode \"Main\" has mnemocode_lc \"Main\"; it should hold \"main\" "
         "[lowercase]\n"
         " Lib #2: error: mnemocode \" Lib \" has mnemocode_lc \" lib \"; it should hold \"lib\" "
         "[lowercase]\n",
         "2 error(s), 0 warning(s) in 2 row(s)"},
        {"a missing library, also one that is not marked a library",
         row("1, 'Main', 0, 1, " + uses({"Missing", "Plain"}) + ", 'main'") +
             row("2, 'Plain', 0, 2, 'x', 'plain'"),
         1,
         "Main#1:3: error: ${Missing}: no library row has the key \"missing\" "
         "[missing_library]\n"
         "Main#1:4: error: ${Plain}: no library row has the key \"plain\" [missing_library]\n",
         "2 error(s), 0 warning(s) in 2 row(s)"},
        {"a blank library is a warning",
         row("1, 'Main', 0, 1, " + uses({"Blank"}) + ", 'main'") +
             row("2, 'Blank', 1, 2, ' ' || char(13, 10, 9), 'blank'"),
         0, "Main#1:3: warning: ${Blank}: the library row 2 holds a blank script [blank_library]\n",
         "0 error(s), 1 warning(s) in 2 row(s)"},
        {"a reference that cannot be a file name",
         row("1, 'Main', 0, 1, " + uses({"a/b"}) + ", 'main'") + row("2, 'a/b', 1, 2, 'x', 'a/b'"),
         1,
         "Main#1:3: error: ${a/b}: the mnemocode cannot be a file name (it holds a slash, a "
         "backslash, a colon or a control character, or is \".\" or \"..\") [refused_name]\n",
         "1 error(s), 0 warning(s) in 2 row(s)"},
        {"two library rows with one key; rows that are no library do not count",
         row("1, 'Dup', 1, 7, 'a', 'dup'") + row("2, 'DUP', 1, 3, 'b', 'dup'") +
             row("3, 'dup', 0, 9, 'c', 'dup'"),
         0,
         "DUP#3: warning: library rows 3, 7 share the key \"dup\"; lookups take 3 "
         "[duplicate_key]\n",
         "0 error(s), 1 warning(s) in 3 row(s)"},
        {"libraries that reach each other, named in order",
         row("1, 'A', 1, 1, " + uses({"B"}) + ", 'a'") +
             row("2, 'B', 1, 2, " + uses({"C"}) + ", 'b'") +
             row("3, 'C', 1, 3, " + uses({"a"}) + ", 'c'") +
             row("4, 'S', 1, 4, " + uses({"S"}) + ", 's'"),
         0,
         "A#1:3: warning: ${B}: libraries reach each other: A -> B -> C -> A [cycle]\n"
         "S#4:3: warning: ${S}: libraries reach each other: S -> S [cycle]\n",
         "0 error(s), 2 warning(s) in 4 row(s)"},
        {"its_lib that looks like a library and is not one",
         row("1, 'T', 'true', 1, 'x', 't'") + row("2, 'Two', 2, 2, 'x', 'two'") +
             row("3, 'F', 'false', 3, 'x', 'f'") + row("4, 'N', NULL, 4, 'x', 'n'") +
             row("5, 'R', 1.0, 5, 'x', 'r'"),
         0,
         "T#1: warning: its_lib holds text \"true\": the list shows it as a library, the lookup "
         "never finds it as one (a library holds 1) [not_a_library]\n"
         "Two#2: warning: its_lib holds integer 2: the list shows it as a library, the lookup "
         "never finds it as one (a library holds 1) [not_a_library]\n",
         "0 error(s), 2 warning(s) in 5 row(s)"},
        {"rows with an id not above 0; their sections are never parsed",
         row("1, 'Zero', 0, 0, " + uses({"Missing"}) + ", 'zero'") +
             row("2, 'Minus', 0, -4, 'x', 'minus'"),
         0,
         "Minus#-4: warning: id -4 is not above 0: the row is listed, never shown or parsed "
         "[hidden_row]\n"
         "Zero#0: warning: id 0 is not above 0: the row is listed, never shown or parsed "
         "[hidden_row]\n",
         "0 error(s), 2 warning(s) in 2 row(s)"},
        {"no table: the window's message", "CREATE TABLE other (a);", 1,
         "{dir}Trelvane.db: error: [FireDAC][Phys][SQLite] ERROR: no such table: fs_scripts. "
         "[store]\n",
         "1 error(s), 0 warning(s) in 0 row(s)", false},
        {"a field of a refused type: the window's message, and the rows are still checked",
         "CREATE TABLE fs_scripts (npp BIGINT, mnemocode VARCHAR(100), its_lib BOOLEAN, id "
         "INTEGER PRIMARY KEY, fs_script TEXT, mnemocode_lc VARCHAR(100));" +
             row("1, 'Main', 0, 1, 'x', 'MAIN'"),
         1,
         "{dir}Trelvane.db: error: qScr: Type mismatch for field 'N\xD0\xBF/\xD0\xBF', "
         "expecting: Integer actual: LargeInt. [store]\n"
         "Main#1: error: mnemocode \"Main\" has mnemocode_lc \"MAIN\"; it should hold \"main\" "
         "[lowercase]\n",
         "2 error(s), 0 warning(s) in 1 row(s)", false},
    };
    runCheckCases(cases);
}

// Sections far down a script, and sections longer than its first lines.
TEST(CliCheck, SectionsBelowTheHead) {
    const QString filler = QStringLiteral("// filler\n").repeated(70);
    const QString entries = QStringLiteral("  ''${Lib}'',\r").repeated(70);
    const std::vector<CheckCase> cases = {
        {"a section after 70 lines, one of 71 entries, and one that ends before a long body",
         row("1, 'Low', 0, 1, '" + filler + "uses\n  ''${Far}'';\n', 'low'") +
             row("2, 'Long', 0, 2, 'uses\r" + entries + "  ''${Far}'';\r', 'long'") +
             row("3, 'Lib', 1, 3, 'x', 'lib'") +
             row("4, 'Head', 0, 4, 'uses\n  ''${Gone}'';\n" + filler + "  ''${Far}'';\n', 'head'"),
         1,
         "Low#1:72: error: ${Far}: no library row has the key \"far\" [missing_library]\n"
         "Long#2:72: error: ${Far}: no library row has the key \"far\" [missing_library]\n"
         "Head#4:2: error: ${Gone}: no library row has the key \"gone\" [missing_library]\n",
         "3 error(s), 0 warning(s) in 4 row(s)"},
    };
    runCheckCases(cases);
}

TEST(CliCheck, StrictJsonAndUsage) {
    TempFolder folder;
    const QString db = folder.file("Trelvane.db");
    // One store gives four findings: X has an id below 1 and a text its_lib, which makes two
    // warnings, and Main names a blank library and a missing one, a warning and an error. Blank's
    // script is NULL, which counts as blank.
    ExecSql(db, QString::fromLatin1(StandardTable) + u';' +
                    row("1, 'Main', 0, 1, " + uses({"Blank", "Missing"}) + ", 'main'") +
                    row("2, 'Blank', 1, 2, NULL, 'blank'") + row("3, 'X', 'yes', -1, 'x', 'x'"));
    // X comes first although its npp is 3: rows are reported by id here, and -1 sorts before 1.
    const QByteArray human =
        "X#-1: warning: id -1 is not above 0: the row is listed, never shown or parsed "
        "[hidden_row]\n"
        "X#-1: warning: its_lib holds text \"yes\": the list shows it as a library, the lookup "
        "never finds it as one (a library holds 1) [not_a_library]\n"
        "Main#1:3: warning: ${Blank}: the library row 2 holds a blank script [blank_library]\n"
        "Main#1:4: error: ${Missing}: no library row has the key \"missing\" "
        "[missing_library]\n";
    // The same findings as one JSON array, laid out as list and export lay out theirs.
    const QByteArray json =
        "[\n"
        "    {\n"
        "        \"detail\": \"id -1 is not above 0: the row is listed, never shown or parsed\",\n"
        "        \"id\": -1,\n"
        "        \"kind\": \"hidden_row\",\n"
        "        \"level\": \"warning\",\n"
        "        \"mnemocode\": \"X\"\n"
        "    },\n"
        "    {\n"
        "        \"detail\": \"its_lib holds text \\\"yes\\\": the list shows it as a library, the "
        "lookup never finds it as one (a library holds 1)\",\n"
        "        \"id\": -1,\n"
        "        \"kind\": \"not_a_library\",\n"
        "        \"level\": \"warning\",\n"
        "        \"mnemocode\": \"X\"\n"
        "    },\n"
        "    {\n"
        "        \"detail\": \"${Blank}: the library row 2 holds a blank script\",\n"
        "        \"id\": 1,\n"
        "        \"kind\": \"blank_library\",\n"
        "        \"level\": \"warning\",\n"
        "        \"line\": 3,\n"
        "        \"mnemocode\": \"Main\",\n"
        "        \"reference\": \"Blank\"\n"
        "    },\n"
        "    {\n"
        "        \"detail\": \"${Missing}: no library row has the key \\\"missing\\\"\",\n"
        "        \"id\": 1,\n"
        "        \"kind\": \"missing_library\",\n"
        "        \"level\": \"error\",\n"
        "        \"line\": 4,\n"
        "        \"mnemocode\": \"Main\",\n"
        "        \"reference\": \"Missing\"\n"
        "    }\n"
        "]\n";
    // The same for both formats, because it goes to standard error and leaves standard output as a
    // JSON array alone.
    const QByteArray summary = "trelvane-cli: check: 1 error(s), 3 warning(s) in 3 row(s)\n";
    struct Run {
        QStringList args;
        int exitCode;
        QByteArray out;
        QByteArray err;
    };
    // With an error in the store --strict changes neither the output nor the exit code. Usage
    // errors exit with 2, so a caller can tell them from a store with problems, and print nothing
    // on standard output.
    const Run runs[] = {
        {{}, 1, human, summary},
        {{"--json"}, 1, json, summary},
        {{"--strict", "--json"}, 1, json, summary},
        {{"--bogus"}, 2, "", "trelvane-cli: unknown option \"--bogus\"\n" + UsageLines()},
        {{"--out-dir", "x"},
         2,
         "",
         "trelvane-cli: --out-dir does not go with check\n" + UsageLines()},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.args.join(u' ').toStdString());
        const CliRun run = RunCli(QStringList{"check", "--store", db} + r.args, folder.path());
        EXPECT_EQ(run.exitCode, r.exitCode);
        EXPECT_EQ(run.out.toStdString(), r.out.toStdString());
        EXPECT_EQ(run.err.toStdString(), r.err.toStdString());
    }

    // Warnings alone pass, unless --strict.
    ExecSql(db, "DELETE FROM fs_scripts WHERE id = 1");
    // Without Main the one error is gone, and so is the warning about Blank, which was tied to the
    // reference. X's two warnings remain, and they alone decide between 0 and 1 here.
    EXPECT_EQ(RunCli({"check", "--store", db}, folder.path()).exitCode, 0);
    EXPECT_EQ(RunCli({"check", "--store", db, "--strict"}, folder.path()).exitCode, 1);
}

// mnemocode_lc filled by SQLite's lower(), which maps ASCII letters only: the Cyrillic and
// Greek keys are wrong, and the references to them are missing with the cause named.
TEST(CliCheck, KeysFilledBySqliteLower) {
    // The UPDATE replaces the NULL keys after the rows are in. ASCII names come out right, so Main
    // and Mixed_Case have no finding. The other two libraries cost two errors each, one at Main's
    // reference and one at their own row, which makes the four in the summary.
    const std::vector<CheckCase> cases = {
        {"Cyrillic, Greek and mixed-case mnemocodes",
         row("1, 'Main', 0, 1, " + uses({"отчёт", "σΙΓΜΑ", "mixed_case"}) + ", NULL") +
             row("2, 'ОТЧЁТ', 1, 2, 'x', NULL") + row("3, 'ΣΙΓΜΑ', 1, 3, 'x', NULL") +
             row("4, 'Mixed_Case', 1, 4, 'x', NULL") +
             "UPDATE fs_scripts SET mnemocode_lc = lower(mnemocode);",
         1,
         QStringLiteral(
             "Main#1:3: error: ${отчёт}: no library row has the key \"отчёт\" (library row 2 "
             "would, were its mnemocode_lc right) [missing_library]\n"
             "Main#1:4: error: ${σΙΓΜΑ}: no library row has the key \"σιγμα\" (library row 3 "
             "would, were its mnemocode_lc right) [missing_library]\n"
             "ОТЧЁТ#2: error: mnemocode \"ОТЧЁТ\" has mnemocode_lc \"ОТЧЁТ\"; it should hold "
             "\"отчёт\" [lowercase]\n"
             "ΣΙΓΜΑ#3: error: mnemocode \"ΣΙΓΜΑ\" has mnemocode_lc \"ΣΙΓΜΑ\"; it should hold "
             "\"σιγμα\" [lowercase]\n")
             .toUtf8(),
         "4 error(s), 0 warning(s) in 4 row(s)"},
    };
    runCheckCases(cases);
}

namespace {

// Libraries C0, C1, ... C<n-1>, each naming the next in its uses section; the last names C0
// when the chain is closed, else nothing.
QString chain(int n, bool closed) {
    return QStringLiteral(
               "INSERT INTO fs_scripts (npp, mnemocode, its_lib, id, fs_script, mnemocode_lc) "
               "WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < %1) "
               "SELECT i, 'C' || i, 1, i + 1, CASE WHEN i + 1 < %1 OR %2 THEN 'uses' || "
               "char(10) || '  ''${C' || ((i + 1) % %1) || '}'';' ELSE 'x' END, 'c' || i "
               "FROM k;")
        .arg(QString::number(n), QString::number(closed ? 1 : 0));
}

// The finding expected for chain(n, true). n must be at least 2, as the reference is fixed as
// ${C1}. For n = 3 the way reads C0 -> C1 -> C2 -> C0.
QByteArray closedChainFinding(int n) {
    QByteArray names;
    for (int i = 0; i < n; ++i)
        names += "C" + QByteArray::number(i) + " -> ";
    return "C0#1:2: warning: ${C1}: libraries reach each other: " + names + "C0 [cycle]\n";
}

} // namespace

// One finding for each group of libraries that reach each other, from its first library in the
// table along the shortest way back to it; chains without a cycle have none, however long.
TEST(CliCheck, OneCycleForEachGroup) {
    // A search that called itself once per library would go 100000 calls deep on these chains. The
    // summaries below spell the number out, so they change with it.
    const int longChain = 100000;
    const std::vector<CheckCase> cases = {
        {"a library that names itself", row("1, 'S', 1, 1, " + uses({"S"}) + ", 's'"), 0,
         "S#1:3: warning: ${S}: libraries reach each other: S -> S [cycle]\n",
         "0 error(s), 1 warning(s) in 1 row(s)"},
        {"two libraries naming each other",
         row("1, 'A', 1, 1, " + uses({"B"}) + ", 'a'") +
             row("2, 'B', 1, 2, " + uses({"A"}) + ", 'b'"),
         0, "A#1:3: warning: ${B}: libraries reach each other: A -> B -> A [cycle]\n",
         "0 error(s), 1 warning(s) in 2 row(s)"},
        {"A -> B -> C -> D -> A with A and B, C and D naming each other: one group",
         row("1, 'A', 1, 1, " + uses({"B"}) + ", 'a'") +
             row("2, 'B', 1, 2, " + uses({"C", "A"}) + ", 'b'") +
             row("3, 'C', 1, 3, " + uses({"D"}) + ", 'c'") +
             row("4, 'D', 1, 4, " + uses({"A", "C"}) + ", 'd'"),
         0, "A#1:3: warning: ${B}: libraries reach each other: A -> B -> A [cycle]\n",
         "0 error(s), 1 warning(s) in 4 row(s)"},
        {"two separate groups, each from its first library, the shortest way back",
         row("1, 'X', 1, 1, " + uses({"Y"}) + ", 'x'") +
             row("2, 'P', 1, 2, " + uses({"Q", "R"}) + ", 'p'") +
             row("3, 'Y', 1, 3, " + uses({"Z"}) + ", 'y'") +
             row("4, 'Q', 1, 4, " + uses({"R"}) + ", 'q'") +
             row("5, 'R', 1, 5, " + uses({"P"}) + ", 'r'") +
             row("6, 'Z', 1, 6, " + uses({"X"}) + ", 'z'"),
         0,
         "X#1:3: warning: ${Y}: libraries reach each other: X -> Y -> Z -> X [cycle]\n"
         "P#2:4: warning: ${R}: libraries reach each other: P -> R -> P [cycle]\n",
         "0 error(s), 2 warning(s) in 6 row(s)"},
        {"a long chain with no cycle", chain(longChain, false), 0, "",
         "0 error(s), 0 warning(s) in 100000 row(s)"},
        {"a long chain closing on itself", chain(longChain, true), 0, closedChainFinding(longChain),
         "0 error(s), 1 warning(s) in 100000 row(s)"},
    };
    runCheckCases(cases);
}
