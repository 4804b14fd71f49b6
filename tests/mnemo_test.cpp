/*
 * Tests the walk that goes through the uses section of a script, looks up the library named in a
 * ${...} reference, writes its text to a .pas file and puts the file name in place of the
 * reference. For a walk, a test builds a Library, which holds a temporary folder, the path
 * variables and a fake source. The walk changes the script's lines in place, so tests compare the
 * lines afterwards with the lookups recorded and the files on disk. Where the walk throws, the
 * test keeps its own LineList to see how far it came.
 */
#include "core/env_vars.h"
#include "core/error.h"
#include "core/mnemo.h"
#include "core/strings.h"
#include "tests/test_data.h"
#include "tests/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <map>

using namespace tv;
using tvtest::SampleLibrary;
using tvtest::U16;

namespace {

// A library lookup that records its calls and answers from a table (case-insensitively).
struct FakeLibraries : LibrarySource {
    // The lookup lower-cases the name asked for but not the keys, so an entry added with a capital
    // letter would not be found.
    std::map<QString, QString> texts; // key: lower-cased mnemocode
    // Names are kept as the walk passed them, before trimming and lower-casing, so a test can see
    // their exact spelling, order and repeats.
    QStringList calls;
    int failOnCall = 0; // 1-based call that raises, 0 for none

    QString loadLibrary(const QString& sMnemo) override {
        calls.append(sMnemo);
        // The call is recorded before this check, so a failing call shows in calls too, and the
        // first call has number 1. With failOnCall at 0 nothing matches, since calls then holds at
        // least one name.
        if (calls.size() == failOnCall)
            throw Error(tvtest::EnginePrefix + "database is locked");
        const auto it = texts.find(LowerCase(Trim(sMnemo)));
        // A missing library and a blank one both come back as an empty text here. Trimming also
        // takes line breaks off both ends of a text.
        return it == texts.end() ? QString() : Trim(it->second);
    }
};

// A program folder with its library directory and the default path variables.
struct Library {
    tvtest::TempFolder dir;
    LineList vars{EnvVars_Defaults()};
    FakeLibraries source;

    Library() { EnvVars_Init(vars, dir.file("Trelvane")); }
    // The parts are joined without a separator, so dir.path() has to end in a slash.
    QString libDir() const { return dir.path() + "FS/lib/"; }
    QStringList files() const { return tvtest::Entries(libDir()); }

    struct Outcome {
        bool result;
        QStringList lines;
    };
    // The script is copied, so the caller's list stays as it was, while source and vars carry over
    // from one run to the next on the same Library. If the walk throws, no Outcome comes back and
    // the changed lines are lost.
    Outcome run(const QStringList& script) {
        LineList text(script);
        const bool result = tarvBase_Main_Script_Mnemo_Prepare(&source, &text, &vars);
        return {result, text.lines()};
    }
};

} // namespace

TEST(MnemoExtract, TakesTheFirstReference) {
    // The name runs from the first "${" to the next "}" and is trimmed. A brace that closes before
    // the opening does not count, as in "}${abc", and neither does "$ {" with a blank between. No
    // reference, an unclosed one and an empty one all give an empty string.
    const struct {
        QString line, mnemo;
    } cases[] = {
        {"'${Lib}';", "Lib"}, {"  ${ a b }  ", "a b"}, {"${}", ""},    {"${   }", ""},
        {"${abc", ""},        {"}${abc", ""},          {"no ref", ""}, {"${A}${B}", "A"},
        {"$ {A}", ""},        {"x${A}}y", "A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mnemo_Extract(c.line), c.mnemo) << c.line.toStdString();
}

// Script lines in, what the walk looks up and the lines afterwards.
TEST(MnemoWalk, Sections) {
    const QString ex4 = "  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${" + SampleLibrary + "}';";
    const QString ex4done = "  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)" + SampleLibrary + ".pas';";
    // A section opens at the first line that holds nothing but the word uses, and closes after a
    // line ending in ";"; a later uses line opens no second one. A line gets one lookup, for its
    // first reference, and then each "${name}" of that name on it is replaced in any case, so
    // "${Ab} ${aB} ${AB};" turns into Ab.pas three times. "${ B }" is looked up as B but stays,
    // because its text with the blanks is not "${B}".
    const struct {
        const char* name;
        QStringList script;
        // Lookups in order, repeats included: the same library on two lines is asked for twice.
        QStringList calls;
        QStringList after;
    } cases[] = {
        {"worked example",
         {"#language PascalScript", "", "Uses", ex4, "", "Var", "  // ${" + SampleLibrary + "}"},
         {SampleLibrary},
         {"#language PascalScript", "", "Uses", ex4done, "", "Var",
          "  // ${" + SampleLibrary + "}"}},
        {"comma keeps the section open",
         {"Uses", QString(ex4).replace("';", "',"), "", "Var", "  // ${" + SampleLibrary + "}"},
         {SampleLibrary, SampleLibrary},
         {"Uses", QString(ex4done).replace("';", "',"), "", "Var",
          "  // " + SampleLibrary + ".pas"}},
        {"no uses", {"${A}", "var ${B};"}, {}, {"${A}", "var ${B};"}},
        {"uses between blanks and tabs, any case",
         {" \tuSeS\t ", "${A};"},
         {"A"},
         {" \tuSeS\t ", "A.pas;"}},
        {"entries on the uses line open nothing",
         {"uses ${A};", "${B};"},
         {},
         {"uses ${A};", "${B};"}},
        {"references before the section stay",
         {"${A}", "uses", "${B};"},
         {"B"},
         {"${A}", "uses", "B.pas;"}},
        {"a section that no line ends runs to the end",
         {"uses", "${A},", "begin", "x := '${B}'", "end."},
         {"A", "B"},
         {"uses", "A.pas,", "begin", "x := 'B.pas'", "end."}},
        {"one entry per line: the first ends the section",
         {"uses", "${A};", "${B};", "uses", "${C};"},
         {"A"},
         {"uses", "A.pas;", "${B};", "uses", "${C};"}},
        {"a comment line is an entry line",
         {"uses", "// ${A};", "${B};"},
         {"A"},
         {"uses", "// A.pas;", "${B};"}},
        {"empty braces, blanks inside, no closing brace",
         {"uses", "${},", "${ B },", "${C", "${   };", "${D};"},
         {"B"},
         {"uses", "${},", "${ B },", "${C", "${   };", "${D};"}},
        {"two mnemocodes on a line: only the first",
         {"uses", "${A}, ${B};"},
         {"A"},
         {"uses", "A.pas, ${B};"}},
        {"the same mnemocode twice in another case",
         {"uses", "${Ab} ${aB} ${AB};"},
         {"Ab"},
         {"uses", "Ab.pas Ab.pas Ab.pas;"}},
        {"';' then blanks: a line with a reference stays open",
         {"uses", "  ${A};  ", "${B};"},
         {"A", "B"},
         {"uses", "  A.pas;  ", "B.pas;"}},
        {"';' then blanks: a line without a reference closes",
         {"uses", "  X;  ", "${B};"},
         {},
         {"uses", "  X;  ", "${B};"}},
    };
    for (const auto& c : cases) {
        // A new Library for each case starts with no recorded calls. Its table is empty, so these
        // lookups find nothing, and the references are replaced all the same.
        Library lib;
        const auto out = lib.run(c.script);
        EXPECT_TRUE(out.result) << c.name;
        EXPECT_EQ(lib.source.calls, c.calls) << c.name;
        EXPECT_EQ(out.lines, c.after) << c.name;
    }
}

TEST(MnemoWalk, PreconditionsDoNothing) {
    Library lib;
    LineList script(QStringList{"uses", "${A};"});
    LineList empty;
    // Gives App_Dir alone, pointing at a folder that does not exist.
    LineList noLibDir(QStringList{"App_Dir=" + lib.dir.path() + "missing/"});
    EXPECT_FALSE(tarvBase_Main_Script_Mnemo_Prepare(nullptr, &script, &lib.vars));
    EXPECT_FALSE(tarvBase_Main_Script_Mnemo_Prepare(&lib.source, &script, nullptr));
    EXPECT_FALSE(tarvBase_Main_Script_Mnemo_Prepare(&lib.source, &script, &empty));
    EXPECT_FALSE(tarvBase_Main_Script_Mnemo_Prepare(&lib.source, &script, &noLibDir));
    EXPECT_FALSE(tarvBase_Main_Script_Mnemo_Prepare(&lib.source, &empty, &lib.vars));
    EXPECT_FALSE(tarvBase_Main_Script_Mnemo_Prepare(&lib.source, nullptr, &lib.vars));
    // The calls above share one source and one script, so these checks cover them together: a
    // failed precondition must end the walk before a lookup or a change of line. The missing
    // folder must not be created either.
    EXPECT_TRUE(lib.source.calls.isEmpty());
    EXPECT_EQ(script.lines(), (QStringList{"uses", "${A};"}));
    EXPECT_FALSE(tvtest::Exists(lib.dir.path() + "missing"));
}

TEST(MnemoWalk, NamesThatAreNotPlainFileNamesWriteNothing) {
    // Unpaired surrogates have no UTF-8 form: A\uD800x and A\uD801x would share one file.
    const QString names[] = {"a\\b",
                             "a/b",
                             "../x",
                             "C:x",
                             "a:b",
                             ".",
                             "..",
                             U16(u"a\u0000b"),
                             "a\tb",
                             U16(u"A\xD800x"),
                             U16(u"A\xD801x"),
                             U16(u"A\xDC00x"),
                             U16(u"x\xDBFF")};
    for (const QString& name : names) {
        Library lib;
        // The name has a text that is not blank, so when no file appears the name is the reason,
        // not an empty library.
        lib.source.texts[LowerCase(name)] = "unit text";
        lib.source.texts["x"] = "unit text";
        const auto out = lib.run({"uses", "${" + name + "};"});
        // Only the file is refused. The lookup still takes place, and the reference is still
        // replaced by the name with .pas.
        EXPECT_EQ(lib.source.calls, QStringList{name}) << name.toStdString();
        EXPECT_EQ(out.lines, (QStringList{"uses", name + ".pas;"})) << name.toStdString();
        EXPECT_TRUE(lib.files().isEmpty()) << name.toStdString();
        // The parent folders are checked too, because "../x" would land in FS as x.pas, where a
        // look at the library folder alone would miss it.
        EXPECT_EQ(tvtest::Entries(lib.dir.path() + "FS"), QStringList{"lib"});
        EXPECT_EQ(tvtest::Entries(lib.dir.path()), QStringList{"FS"});
    }
}

TEST(MnemoWalk, WritesLibraryFiles) {
    Library lib;
    const SaveEncoding& enc = SaveEncoding::system();
    lib.source.texts[LowerCase(SampleLibrary)] = U16(u"\r\n  unit Библиотека;  \r\nend.\r\n\r\n");
    // Trims to nothing, so it must leave the old Blank.pas alone, just as Missing does with no
    // entry at all.
    lib.source.texts["blank"] = " \r\n\t";
    tvtest::WriteBytes(lib.libDir() + "Blank.pas", "old");
    tvtest::WriteBytes(lib.libDir() + "Missing.pas", "old");
    // Longer than the new text, so bytes left over from the old file would show if it were not cut
    // to length.
    tvtest::WriteBytes(lib.libDir() + SampleLibrary + ".pas", QByteArray(500, 'z'));

    const auto out =
        lib.run({"uses", "${Blank},", "${Missing},", "${" + SampleLibrary + "} ${ Blank };"});
    EXPECT_EQ(out.lines, (QStringList{"uses", "Blank.pas,", "Missing.pas,",
                                      SampleLibrary + ".pas ${ Blank };"}));
    // The blank start and the line breaks at the end are gone and one line break closes the file,
    // while the two blanks before the inner line break stay. The bytes are in the system encoding,
    // not always UTF-8.
    EXPECT_EQ(tvtest::ReadBytes(lib.libDir() + SampleLibrary + ".pas"),
              enc.encode(U16(u"unit Библиотека;  \r\nend.\r\n")));
    EXPECT_EQ(tvtest::ReadBytes(lib.libDir() + "Blank.pas"), QByteArray("old"));
    EXPECT_EQ(tvtest::ReadBytes(lib.libDir() + "Missing.pas"), QByteArray("old"));

    // A reference written with blanks in its braces writes the file but keeps its text.
    const auto spaced = lib.run({"uses", "${ " + SampleLibrary + " };"});
    EXPECT_EQ(spaced.lines, (QStringList{"uses", "${ " + SampleLibrary + " };"}));
    // The source still holds the calls of the first run, so only the last one belongs to this run.
    EXPECT_EQ(lib.source.calls.last(), SampleLibrary);
}

TEST(MnemoWalk, AFailedLookupStopsTheWalk) {
    Library lib;
    lib.source.texts["a"] = "unit A;";
    lib.source.texts["b"] = "unit B;";
    lib.source.texts["c"] = "unit C;";
    lib.source.failOnCall = 2;
    LineList script(QStringList{"uses", "${A},", "${B},", "${C};"});
    EXPECT_THROW(tarvBase_Main_Script_Mnemo_Prepare(&lib.source, &script, &lib.vars), Error);
    // Lines are changed one by one and nothing is rolled back: A's line and file stay, B's line is
    // untouched, and C is not even looked up.
    EXPECT_EQ(script.lines(), (QStringList{"uses", "A.pas,", "${B},", "${C};"}));
    EXPECT_EQ(lib.files(), QStringList{"A.pas"});
    EXPECT_EQ(lib.source.calls, (QStringList{"A", "B"}));
}

TEST(MnemoWalk, AFileThatCannotBeCreatedStopsTheWalk) {
    Library lib;
    lib.source.texts["a"] = "unit A;";
    lib.source.texts["b"] = "unit B;";
    // A folder with the name of the second file makes creating that file fail. QDir::mkdir makes
    // one level only, so it relies on the library folder being there once Library is built.
    QDir().mkdir(lib.libDir() + "B.pas");
    LineList script(QStringList{"uses", "${A},", "${B};"});
    try {
        tarvBase_Main_Script_Mnemo_Prepare(&lib.source, &script, &lib.vars);
        // Without this the test would pass if the walk threw nothing.
        FAIL() << "no error";
    } catch (const Error& e) {
        // Only the start is compared, up to the full stop and blank after the path; the rest of
        // the message is left open.
        EXPECT_TRUE(e.message().startsWith(
            "Cannot create file \"" + QDir::toNativeSeparators(lib.libDir() + "B.pas") + "\". "))
            << e.message().toStdString();
    }
    // B was found, yet its reference is still there: the file has to be written before the line
    // changes.
    EXPECT_EQ(script.lines(), (QStringList{"uses", "A.pas,", "${B};"}));
}

TEST(MnemoWalk, SurrogatePairsMakePlainFileNames) {
    // A proper pair is one character with a UTF-8 form, unlike the lone halves refused above.
    EXPECT_TRUE(IsPlainFileName(U16(u"A\U0001F600x")));
}

// The record of a walk: files in the order written with the row's id, each reference left
// without a file and why, and the references whose text stays in the line.
TEST(MnemoWalk, ResultRecord) {
    struct Source : FakeLibraries {
        LibraryScript findLibrary(const QString& sMnemo) override {
            LibraryScript lib;
            lib.text = loadLibrary(sMnemo);
            // Tells a blank library from a missing one, which the text alone cannot, since both
            // are empty. The lookup goes through loadLibrary, so it is recorded as well.
            lib.found = texts.count(LowerCase(sMnemo)) > 0;
            // The id depends on the size of the table, not on the name: with the three entries
            // below, each library found gets 10 + 3 = 13.
            lib.id = lib.found ? 10 + qint64(texts.size()) : 0;
            return lib;
        }
    };
    // Supplies only the folder and the path variables here; the lookups go to source.
    Library lib;
    Source source;
    source.texts["a"] = "unit A;";
    source.texts["blank"] = "  ";
    source.texts["x/y"] = "unit XY;";
    LineList script(
        QStringList{"uses", "${A},", "${Missing},", "${Blank},", "${x/y},", "${ A };", "${A}"});
    WalkResult result;
    // Set by the caller before the walk, which copies it into the unresolved entries.
    result.script = "Main";
    EXPECT_TRUE(tarvBase_Main_Script_Mnemo_Prepare(&source, &script, &lib.vars, &result));
    EXPECT_EQ(script.lines(), (QStringList{"uses", "A.pas,", "Missing.pas,", "Blank.pas,",
                                           "x/y.pas,", "${ A };", "${A}"}));
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].path, QDir::toNativeSeparators(lib.libDir() + "A.pas"));
    EXPECT_EQ(result.files[0].bytes, QFileInfo(lib.libDir() + "A.pas").size());
    EXPECT_EQ(result.files[0].libraryId, 13);
    EXPECT_EQ(result.files[1].mnemocode, "A");
    ASSERT_EQ(result.unresolved.size(), 3u);
    const UnresolvedWhy whys[] = {UnresolvedWhy::NoSuchLibrary, UnresolvedWhy::BlankLibrary,
                                  UnresolvedWhy::RefusedFileName};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(result.unresolved[i].script, "Main");
        EXPECT_EQ(result.unresolved[i].line, i + 3);
        EXPECT_EQ(result.unresolved[i].why, whys[i]);
    }
    EXPECT_EQ(UnresolvedText(UnresolvedWhy::BlankLibrary), "blank library");
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_EQ(result.warnings[0].line, 6);
    EXPECT_EQ(result.warnings[0].mnemocode, "A");

    // A source that only loads texts cannot tell a blank library from a missing one.
    Library plain;
    plain.source.texts["blank"] = " ";
    WalkResult own;
    LineList other(QStringList{"uses", "${Blank};"});
    tarvBase_Main_Script_Mnemo_Prepare(&plain.source, &other, &plain.vars, &own);
    ASSERT_EQ(own.unresolved.size(), 1u);
    EXPECT_EQ(own.unresolved[0].why, UnresolvedWhy::NoSuchLibrary);
}
