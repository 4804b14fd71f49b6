// trelvane-cli expand, the usage errors, --help and --version, run as a process.

#include "tests/cli_fixture.h"

#include <QFile>

using namespace tvtest;

namespace {

// Three kinds of line break meet in one input: CR LF after the first line, a lone CR after line2,
// a lone LF after line3, and none at the end. Blanks or a tab stand before each break and must go.
// $( App_Dir ) has blanks inside its parentheses, so it stays as typed; $(Tmp) has the form of a
// macro but names no variable. The last two bytes are one Cyrillic letter in UTF-8.
const QByteArray Mixed = "\xEF\xBB\xBFuses '$(App_Dir)$(scr_dir)$(LIB_DIR)x.pas';  \r\n"
                         "line2\t\rline3 \n $( App_Dir ) $(Tmp) \xD0\x96";

} // namespace

// Exit code 1 marks a file that could not be opened or a run that --strict fails; in the second
// case the whole text still reaches standard output. Text without a closing line break gains one
// and text with one gains no second, so "A $(App_Dir)" and "S\n" each make one line, while empty
// input stays empty.
TEST(CliExpand, Table) {
    const std::vector<CliCase> cases = {
        {"macros in any case, trailing blanks dropped, every kind of line break, no BOM out",
         {"expand", "in.pas", "--program-dir", "{dir}prog"},
         {{"in.pas", Mixed}},
         {},
         0,
         "uses '{dir}prog/FS/lib/x.pas';\nline2\nline3\n $( App_Dir ) $(Tmp) \xD0\x96\n",
         ""},
        {"--crlf",
         {"expand", "--crlf", "in.pas", "--program-dir", "{dir}prog"},
         {{"in.pas", Mixed}},
         {},
         0,
         "uses '{dir}prog/FS/lib/x.pas';\r\nline2\r\nline3\r\n $( App_Dir ) $(Tmp) \xD0\x96\r\n",
         ""},
        {"standard input when no file is named; App_Dir ends in exactly one /",
         {"expand", "--program-dir", "{dir}p//"},
         {},
         "$(App_Dir)|$(Scr_Dir)|$(Lib_Dir)",
         0,
         "{dir}p/|FS/|lib/\n",
         ""},
        {"a relative program folder is taken from the working folder",
         {"expand", "--program-dir=rel/./x/.."},
         {},
         "$(App_Dir)\n",
         0,
         "{dir}rel/\n",
         ""},
        {"files in turn, - for standard input",
         {"expand", "a.pas", "-", "b.pas", "--program-dir", "{dir}"},
         {{"a.pas", "A $(App_Dir)"},
          {"b.pas", "\xEF\xBB\xBF"
                    "B\r\n\r\n"}},
         "S\n",
         0,
         "A {dir}\nS\nB\n\n",
         ""},
        {"-o writes the file, nothing on standard output",
         {"expand", "in.pas", "-o", "out/res.pas", "--program-dir", "{dir}"},
         {{"in.pas", "$(App_Dir)"}, {"out/keep", ""}},
         {},
         0,
         "",
         "",
         {{"out/res.pas", "{dir}\n"}}},
        {"-o creates the file for empty input",
         {"expand", "--output", "res.pas"},
         {},
         {},
         0,
         "",
         "",
         {{"res.pas", ""}}},
        {"--var replaces, adds and removes path variables, in order",
         {"expand", "--var", "lib_dir=L/", "--var", "New=$(Lib_Dir)v", "--var",
          "Scr_Dir=", "--program-dir", "{dir}"},
         {},
         "$(Scr_Dir)|$(new)|$(Lib_Dir)|$(App_Dir)",
         0,
         "$(Scr_Dir)|$(Lib_Dir)v|L/|{dir}\n",
         ""},
        {"no path variable left: the text stays as it is, blanks still dropped",
         {"expand", "--var", "App_Dir=", "--var", "Scr_Dir=", "--var", "Lib_Dir="},
         {},
         "$(App_Dir) \r\n",
         0,
         "$(App_Dir)\n",
         ""},
        {"without --strict a macro of no variable stays quietly",
         {"expand", "in.pas"},
         {{"in.pas", "x\n$(Tmp_Dir)\n"}},
         {},
         0,
         "x\n$(Tmp_Dir)\n",
         ""},
        {"--strict: a macro of no variable is a warning and fails the run",
         {"expand", "--strict", "in.pas", "-", "--program-dir", "{dir}"},
         {{"in.pas", "x\r\n\ry $(Tmp_Dir) $(App_Dir) $(a b) $(lib_dir)\n$(Other)"}},
         "$(New)",
         1,
         "x\n\ny $(Tmp_Dir) {dir} $(a b) lib/\n$(Other)\n$(New)\n",
         "trelvane-cli: in.pas:3: warning: no path variable: $(Tmp_Dir)\n"
         "trelvane-cli: in.pas:4: warning: no path variable: $(Other)\n"
         "trelvane-cli: -:1: warning: no path variable: $(New)\n"},
        {"--strict with every macro a variable",
         {"expand", "--strict", "--var", "Scr_Dir=  ", "--var", "Tmp=t"},
         {},
         "$(Scr_Dir) $(tmp)",
         0,
         "$(Scr_Dir) t\n",
         ""},
        {"empty input, empty output", {"expand", "-"}, {}, {}, 0, "", ""},
        {"a missing file",
         {"expand", "nope.pas"},
         {},
         {},
         1,
         "",
         "trelvane-cli: Cannot open file \"nope.pas\". No such file or directory.\n"},
        {"text that is not UTF-8: read as the window reads it",
         {"expand", "bad.pas"},
         {{"bad.pas", "ok\n\xFF\xFE\n"}},
         {},
         0,
         "ok\n\xEF\xBF\xBD\xEF\xBF\xBD\n",
         ""},
        {"--strict: the substitutes are a warning",
         {"expand", "--strict", "bad.pas"},
         {{"bad.pas", "ok\n\xFF\xFE\n"}},
         {},
         1,
         "ok\n\xEF\xBF\xBD\xEF\xBF\xBD\n",
         "trelvane-cli: bad.pas: warning: bytes that are not UTF-8 read as U+FFFD\n"},
    };
    RunCliCases(cases);
}

// A script larger than one block of the expansion comes out as a whole.
TEST(CliExpand, LongInputAcrossBlocks) {
    TempFolder folder;
    QByteArray in;
    QByteArray expected;
    // A line takes 21 bytes plus the digits of its number, so the input comes to 1,028,890 bytes.
    // Line lengths run from 22 to 26 bytes, which lets a block end fall inside a macro, between
    // the two bytes of the Cyrillic letter or between CR and LF.
    for (int i = 0; i < 40000; ++i) {
        const QByteArray n = QByteArray::number(i);
        in += "line " + n + " $(App_Dir)\xD0\x96 \r\n";
        // The folder is passed as /x, and App_Dir adds the closing slash.
        expected += "line " + n + " /x/\xD0\x96\n";
    }
    const CliRun run = RunCli({"expand", "--program-dir", "/x"}, folder.path(), in);
    EXPECT_EQ(run.exitCode, 0);
    // EXPECT_TRUE keeps a mismatch from printing two texts of some 669 KB each.
    EXPECT_TRUE(run.out == expected);
    EXPECT_EQ(run.err, "");
}

// Exit code 2 is kept for a command line that cannot be carried out, apart from the 1 of a run
// that started and failed.
TEST(CliUsage, ErrorsExitWithTwoAndTheUsage) {
    // The empty list in the first row runs the program with no arguments. A --var needs a name
    // before its equals sign, so "=v" is refused, while "Scr_Dir=" in the table above is valid and
    // removes the variable.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"list", "--bogus"}, "unknown option \"--bogus\""},
        {{"list", "extra"}, "unexpected argument \"extra\""},
        {{"expand", "--json"}, "--json does not go with expand"},
        {{"list", "--crlf"}, "--crlf does not go with list"},
        {{"list", "-o", "x"}, "-o does not go with list"},
        {{"list", "--deep"}, "--deep does not go with list"},
        {{"expand", "--dry-run"}, "--dry-run does not go with expand"},
        {{"export"}, "export takes exactly one of --id, --mnemocode and --all"},
        {{"export", "--id", "1", "--mnemocode", "a"},
         "export takes exactly one of --id, --mnemocode and --all"},
        {{"export", "--all"}, "--all needs --out-dir"},
        {{"export", "--id", "1", "--out-dir", "d"}, "--out-dir goes with --all"},
        {{"export", "--all", "--out-dir", "d", "-o", "x"}, "-o does not go with --all"},
        {{"export", "--id", "abc"}, "--id takes a whole number greater than 0, not \"abc\""},
        {{"export", "--id", "0"}, "--id takes a whole number greater than 0, not \"0\""},
        {{"export", "--id", "1", "--id", "2"}, "--id given twice"},
        {{"list", "--store", "a", "--store", "b"}, "--store given twice"},
        {{"list", "--store"}, "--store needs a value"},
        {{"list", "--strict=yes"}, "--strict takes no value"},
        {{"expand", "--var", "X"}, "--var takes NAME=VALUE, not \"X\""},
        {{"expand", "--var", "=v"}, "--var takes NAME=VALUE, not \"=v\""},
        {{"expand", "--var", "A=1\n2"}, "--var takes no line break"},
    };
    // One folder serves all the rows, so the check after the loop covers every run: a refused
    // command line must not leave a store, an output file or a folder behind.
    TempFolder folder;
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.args, folder.path());
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_EQ(run.out, "");
        // The whole of standard error is compared, so a second message or a missing usage text
        // fails the row.
        EXPECT_EQ(run.err.toStdString(),
                  ("trelvane-cli: " + QByteArray(c.message) + "\n" + UsageLines()).toStdString());
    }
    EXPECT_TRUE(Entries(folder.path()).isEmpty());
}

// --help prints the text that the README's "Command line" section shows, whatever else is given.
TEST(CliUsage, HelpIsTheReadmesTextAndVersion) {
    // The path is fixed at build time, so the source folder must still be there when the test
    // runs.
    QFile readme(QStringLiteral(TRELVANE_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QByteArray text = readme.readAll();
    TempFolder folder;
    // The second command line would be a usage error without -h, since --all needs --out-dir; help
    // must win over that check.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"export", "-h", "--all"}}) {
        const CliRun help = RunCli(args, folder.path());
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_TRUE(help.out.startsWith(UsageLines()));
        // The fences on both sides make the README's block hold the help text and nothing more. A
        // change to the help needs the same change in the README.
        EXPECT_TRUE(text.contains("\n```\n" + help.out + "```\n"))
            << "README.md's \"Command line\" section does not show:\n"
            << help.out.toStdString();
    }
    const CliRun version = RunCli({"--version"}, folder.path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "trelvane-cli " TRELVANE_VERSION "\n");
}
