/*
 * Checks how a list of Name=Value lines yields the program's directories and how the $(Name)
 * macros of a text are replaced from it. EnvVars_Init takes the list and the program's path, fills
 * in App_Dir and creates the library folder. MainDir() takes no list, so it reads state that
 * EnvVars_Init leaves behind, and the tests call Init before reading it. Tables fix the lookup
 * rules, a random test compares expansion with a plain loop, and the last test pins the length
 * bound.
 */
#include "core/env_vars.h"
#include "core/expansion.h"
#include "core/strings.h"
#include "tests/test_platform.h"
#include "tests/test_support.h"

#include <QDir>
#include <random>

using namespace tv;

namespace {

// Lets the table cases give plain string lists. The LineList is local and lives just for the call,
// which uses the overload that returns the expanded text.
QString expand(const QString& text, const QStringList& vars) {
    LineList list(vars);
    return tarvBase_Main_Script_EnvVars_Prepare(text, &list);
}

} // namespace

// The system's own separator throughout: "/" on Linux, "\\" on Windows.
TEST(EnvVars, InitBindsAppDirAndCreatesTheLibraryFolder) {
    tvtest::TempFolder dir;
    const QString home = QDir::toNativeSeparators(dir.path());
    const QString fs = QStringLiteral("FS") + PathDelim;
    const QString lib = QStringLiteral("lib") + PathDelim;
    LineList list(EnvVars_Defaults());
    // Before Init, App_Dir holds "?" as a placeholder. The other two are relative pieces that are
    // later appended to it, which is why each ends in a separator.
    EXPECT_EQ(list.lines(), (QStringList{QStringLiteral("App_Dir=?") + PathDelim, "Scr_Dir=" + fs,
                                         "Lib_Dir=" + lib}));

    EnvVars_Init(list, home + "Trelvane");
    EXPECT_EQ(MainDir(), home);
    EXPECT_EQ(list.lines(), (QStringList{"App_Dir=" + home, "Scr_Dir=" + fs, "Lib_Dir=" + lib}));
    // The three values are joined in the order App_Dir, Scr_Dir, Lib_Dir. Nothing in the test
    // makes that folder, so its existence below is a side effect of EnvVars_Init.
    EXPECT_EQ(DirName_from_List_EnvVars(&list), home + fs + lib);
    EXPECT_TRUE(DirExists(dir.file("FS/lib")));
}

TEST(EnvVars, AColonIsAnOrdinaryCharacterOfALinuxPath) {
    LineList list(EnvVars_Defaults());
    tvtest::TempFolder other;
    QDir().mkdir(other.file("a:b"));
    EnvVars_Init(list, other.file("a:b/Trelvane"));
    // The program folder is the path up to and including its last slash, with the colon kept:
    // ".../a:b/Trelvane" gives ".../a:b/".
    EXPECT_EQ(MainDir(), other.file("a:b/"));
    EXPECT_TRUE(DirExists(other.file("a:b/FS/lib")));
}

TEST(EnvVars, LibraryDirectoryFromTheList) {
    // Names match in any case and values lose the blanks around them. A part that is not found
    // adds nothing: " Lib_Dir " keeps its blanks as a name, so the third case stops at "/t/". Line
    // order does not matter, and the first of two equal names wins, so "/u/" is ignored.
    const struct {
        QStringList vars;
        QString dir;
    } cases[] = {
        {{"App_Dir=/t/", "Scr_Dir=FS/", "Lib_Dir=lib/"}, "/t/FS/lib/"},
        {{"app_dir= /t/ ", "SCR_DIR=\tFS/", "Lib_Dir= lib/ "}, "/t/FS/lib/"},
        {{"App_Dir=/t/", " Lib_Dir =lib/"}, "/t/"},
        {{"Lib_Dir=lib/", "App_Dir=/t/", "App_Dir=/u/"}, "/t/lib/"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        LineList list(c.vars);
        EXPECT_EQ(DirName_from_List_EnvVars(&list), c.dir) << c.vars.join('|').toStdString();
    }
    EXPECT_EQ(DirName_from_List_EnvVars(nullptr), QString());
}

TEST(EnvVars, DirCreate) {
    tvtest::TempFolder dir;
    tvtest::WriteBytes(dir.file("file"), "x");
    EXPECT_FALSE(Dir_Create(QString()));
    EXPECT_FALSE(Dir_Create(QStringLiteral(" \t ")));
    EXPECT_TRUE(Dir_Create(dir.file("a/b/c")));
    EXPECT_TRUE(DirExists(dir.file("a/b/c")));
    // Blanks around the path are dropped, a final slash is accepted, and a folder that already
    // exists counts as success. The root directory passes for that last reason too.
    EXPECT_TRUE(Dir_Create("  " + dir.file("a/b/") + " "));
    EXPECT_TRUE(Dir_Create(QStringLiteral("/")));
    // A plain file in the way makes the call fail, both as a parent and as the target itself.
    EXPECT_FALSE(Dir_Create(dir.file("file/sub")));
    EXPECT_FALSE(Dir_Create(dir.file("file")));
    EXPECT_EQ(tvtest::Entries(dir.path()), (QStringList{"a", "file"}));
    // A symbolic link to a folder counts as the folder.
    ASSERT_TRUE(tvtest::MakeSymlink(dir.file("a").toUtf8(), dir.file("link").toUtf8()));
    EXPECT_TRUE(Dir_Create(dir.file("link/b")));
}

TEST(EnvVars, ExpandsMacros) {
    const QStringList defaults{"App_Dir=/t/", "Scr_Dir=FS/", "Lib_Dir=lib/"};
    // Lines apply in list order, so A=$(B) followed by B=x gives "x", while the reverse order
    // leaves "$(B)", as B's turn has passed. The value comes from looking up the name, not from
    // the line at hand: with "Scr_Dir=" first, the later "Scr_Dir=x" is not used. A macro whose
    // value is empty, blank or not found stays as written.
    const struct {
        QString text;
        QStringList vars;
        QString out;
    } cases[] = {
        {"'$(App_Dir)$(Scr_Dir)$(Lib_Dir)X.pas'; $(App_Dir)", defaults, "'/t/FS/lib/X.pas'; /t/"},
        {"$(app_dir)|$(APP_DIR)|$( App_Dir )|$(Tmp_X)", defaults, "/t/|/t/|$( App_Dir )|$(Tmp_X)"},
        {"$(Scr_Dir)", {"Scr_Dir=", "Scr_Dir=x"}, "$(Scr_Dir)"},
        {"$(Scr_Dir)", {"Scr_Dir=  "}, "$(Scr_Dir)"},
        {"$(Lib_Dir)", {"Lib_Dir= lib/ "}, "lib/"},
        {"$(Lib_Dir)", {" Lib_Dir =lib/"}, "$(Lib_Dir)"},
        {"$(A)", {"A=$(B)", "B=x"}, "x"},
        {"$(A)", {"B=x", "A=$(B)"}, "$(B)"},
        {"$(App_Dir)", {"App_Dir=p", "App_Dir=q"}, "p"},
        {"$(A)", {"", "no equals", "=v", "A=1"}, "1"},
        {tvtest::U16(u"$(Путь)"), {tvtest::U16(u"пУТЬ=ok")}, "ok"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(c.text, c.vars), c.out) << c.text.toStdString();
}

TEST(EnvVars, AbsentOrEmptyLists) {
    LineList empty;
    LineList vars(QStringList{"A=1"});
    // With no variables the text overload returns an empty string, not the text it was given. The
    // overload for a script differs: it returns true and leaves the lines alone, and false is its
    // answer to a null or empty script.
    EXPECT_EQ(tarvBase_Main_Script_EnvVars_Prepare(QStringLiteral("$(A)"), nullptr), QString());
    EXPECT_EQ(tarvBase_Main_Script_EnvVars_Prepare(QStringLiteral("$(A)"), &empty), QString());

    LineList script(QStringList{"$(A)", "b"});
    EXPECT_TRUE(tarvBase_Main_Script_EnvVars_Prepare(&script, nullptr));
    EXPECT_TRUE(tarvBase_Main_Script_EnvVars_Prepare(&script, &empty));
    EXPECT_EQ(script.lines(), (QStringList{"$(A)", "b"}));
    EXPECT_TRUE(tarvBase_Main_Script_EnvVars_Prepare(&script, &vars));
    EXPECT_EQ(script.lines(), (QStringList{"1", "b"}));

    EXPECT_FALSE(tarvBase_Main_Script_EnvVars_Prepare(&empty, &vars));
    EXPECT_FALSE(tarvBase_Main_Script_EnvVars_Prepare(nullptr, &vars));
}

// Expansion scans the text once where that is exact; it must always give what applying the
// list's lines one after the other gives.
TEST(EnvVars, ExpansionEqualsLineByLineReplacement) {
    // The rule in its plain form. The value is looked up by the trimmed name, so a repeated name
    // uses its first line's value again, and a name with blanks around it in the list finds
    // nothing and is skipped.
    const auto reference = [](QString text, const LineList& vars) {
        for (qsizetype i = 0; i < vars.count(); ++i) {
            const QString vn = Trim(vars.nameOf(i));
            const QString vv = vn.isEmpty() ? QString() : Trim(vars.valueOf(vn));
            if (!vv.isEmpty())
                text = Replace_In_String(text, "$(" + vn + ")", vv, true);
        }
        return text;
    };
    // The names and values are chosen so that a replacement can form a new macro with the text
    // beside it. With the lines b=$(A and a=x, "$(b))" becomes "$(A)" and then "x", which a single
    // scan would miss if it looked at the original text alone.
    const QString textUnits = "$$$(()))aAbBx ";
    const QStringList names{"a", "A", "b", "ab", "a)", "$a", " b", "B"};
    const QStringList values{"", "x", "$(b)", "(a)", ")", "$", "b)", "B", "(", "$(A"};
    // A fixed seed repeats the same rounds on every run, so a failure can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        for (int k = int(rng() % 40); k > 0; --k)
            text += textUnits[rng() % textUnits.size()];
        QStringList lines;
        for (int k = 1 + int(rng() % 3); k > 0; --k)
            lines << names[rng() % names.size()] + "=" + values[rng() % values.size()];
        LineList vars(lines);
        ASSERT_EQ(tarvBase_Main_Script_EnvVars_Prepare(text, &vars), reference(text, vars))
            << text.toStdString() << " with " << lines.join(" | ").toStdString();
    }
}

// Variables that name each other double the text at every step; past the bound the expansion
// stops with its message and changes nothing, at the step the rule itself would pass it.
TEST(EnvVars, ExpansionStopsAtItsBound) {
    QStringList doubling;
    for (int i = 1; i < 32; ++i)
        doubling << QStringLiteral("V%1=$(V%2)$(V%2)").arg(i).arg(i + 1);
    doubling << "V32=x";
    const LineList vars(doubling);
    // From V1 the text holds 2^13 macros of six characters after 13 steps, 49152 in all, and the
    // next step would need 98304, past 65536. From V20 the peak is 4096 * 6 = 24576.
    constexpr qsizetype Limit = 1 << 16;
    EXPECT_EQ(tvtest::ErrorOf([&] {
                  tarvBase_Main_Script_EnvVars_Prepare(QStringLiteral("$(V1)"), &vars, Limit);
              }),
              ExpansionTooLongText(Limit));
    LineList script(QStringList{"$(V1)", "end."});
    EXPECT_EQ(tvtest::ErrorOf([&] { tarvBase_Main_Script_EnvVars_Prepare(&script, &vars, Limit); }),
              ExpansionTooLongText(Limit));
    // The script keeps its original lines, as the error comes before any expanded text is stored
    // in it.
    EXPECT_EQ(script.lines(), (QStringList{"$(V1)", "end."}));
    // Twelve doublings stay within it: 2^12 "$(V32)", then as many "x".
    EXPECT_EQ(tarvBase_Main_Script_EnvVars_Prepare(QStringLiteral("$(V20)"), &vars, Limit),
              QString(1 << 12, u'x'));

    // One scan and one by one stop alike: a step that lengthens the text past the bound, even
    // when a later one would shorten it again.
    const LineList oneScan(QStringList{"A=" + QString(40, u'a'), "LongerName=b"});
    // The text starts with 100 * 4 + 10 * 13 = 530 characters. Replacing A makes it 4000 + 130 =
    // 4130, and replacing LongerName then shortens it to 4010. A limit of 4130 therefore passes,
    // which shows that reaching the bound exactly is allowed.
    const QString text = QString("$(A)").repeated(100) + QString("$(LongerName)").repeated(10);
    EXPECT_EQ(tvtest::ErrorOf([&] { tarvBase_Main_Script_EnvVars_Prepare(text, &oneScan, 4000); }),
              ExpansionTooLongText(4000));
    EXPECT_EQ(tarvBase_Main_Script_EnvVars_Prepare(text, &oneScan, 4130).size(), 4010);
}
