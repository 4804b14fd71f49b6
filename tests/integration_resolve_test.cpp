/*
 * Resolves the references of a script against a real store in a temporary folder.
 * tarvBase_Main_Script_Mnemo_Prepare looks up each ${Name}, writes the stored libraries to the
 * library folder and puts a .pas file name in the script; tarvBase_Main_Script_EnvVars_Prepare
 * then expands the $(Name) path macros around it. Both work on the same script in place and share
 * the fixture's variable list, so the expanded paths point at the files just written.
 */
#include "core/env_vars.h"
#include "core/error.h"
#include "core/expansion.h"
#include "core/mnemo.h"
#include "core/strings.h"
#include "store/single_value.h"
#include "tests/store_fixture.h"

#include <QDir>
#include <QFile>

using namespace tv;
using tvtest::SampleLibrary;
using tvtest::U16;

namespace {

// The program folder is the test's folder, so the store is the default "Trelvane.db" there.
class Resolve : public tvtest::StoreTest {
protected:
    // EnvVars_Init comes first because the store's default place is the program folder it sets; it
    // also creates the library folder that the tests list. The hook has to be set before the
    // connection is first opened.
    Resolve() {
        EnvVars_Init(vars, dir.file("Trelvane"));
        newStore();
        store->FDConn.setBeforeConnect(&store::FDConnBeforeConnect);
    }
    // As the expanded paths give it: in the system's own separator.
    QString libDir() const { return QDir::toNativeSeparators(dir.path() + "FS/lib/"); }
    // The bytes an exported file should hold. Passing through LineList ends every line with CR LF,
    // so "unit Util;" is expected as "unit Util;\r\n" in the system's save encoding.
    QByteArray fileBytes(const QString& text) const {
        LineList lines;
        lines.setText(text);
        return SaveEncoding::system().encode(lines.text());
    }

    LineList vars{EnvVars_Defaults()};
};

const QString LibText = U16(u"unit Библиотека;\r\n  procedure Hello;\r\nend.");

} // namespace

TEST_F(Resolve, ExportsStoredLibrariesAndExpandsTheirPaths) {
    // The third field marks a library. NotALib has 0 there, so its reference becomes a file name
    // but no file is written. The line breaks around LibText must be gone from the exported file.
    makeStore({
        {1, "Main", 0, "main"},
        {2, SampleLibrary, 1, "\r\n" + LibText + "\r\n\r\n"},
        {3, "Util", 1, "unit Util;"},
        {4, "NotALib", 0, "unit NotALib;"},
    });
    // Taken once the store is filled and compared at the end, to show that resolving leaves the
    // database file unchanged.
    const QString hash = tvtest::Sha256(dbPath);
    LineList script(
        QStringList{"#language PascalScript", "", "Uses",
                    "  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${" + LowerCase(SampleLibrary) + "}',",
                    "  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${UTIL}',", "  '${NotALib}';", "", "Var"});

    EXPECT_TRUE(tarvBase_Main_Script_Mnemo_Prepare(store.get(), &script, &vars));
    EXPECT_TRUE(tarvBase_Main_Script_EnvVars_Prepare(&script, &vars));

    // Linux file names keep the reference's own letter case.
    EXPECT_EQ(script.lines(),
              (QStringList{"#language PascalScript", "", "Uses",
                           "  '" + libDir() + LowerCase(SampleLibrary) + ".pas',",
                           "  '" + libDir() + "UTIL.pas',", "  'NotALib.pas';", "", "Var"}));
    EXPECT_EQ(tvtest::Entries(libDir()),
              (QStringList{"UTIL.pas", LowerCase(SampleLibrary) + ".pas"}));
    EXPECT_EQ(tvtest::ReadBytes(libDir() + LowerCase(SampleLibrary) + ".pas"), fileBytes(LibText));
    EXPECT_EQ(tvtest::ReadBytes(libDir() + "UTIL.pas"), fileBytes("unit Util;"));
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_FALSE(store->qTMP.active());
    EXPECT_EQ(tvtest::Sha256(dbPath), hash);
}

TEST_F(Resolve, AStoreErrorStopsTheWalk) {
    // No table: the first lookup fails, after showing its statement.
    tvtest::ExecSql(dbPath, "CREATE TABLE other (x)");
    // Two references, so that the single message counted below proves the second was not looked up
    // after the first failed.
    LineList script(QStringList{"uses", "${A},", "${B};"});
    try {
        tarvBase_Main_Script_Mnemo_Prepare(store.get(), &script, &vars);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), tvtest::EnginePrefix + "no such table: fs_scripts");
    }
    EXPECT_EQ(notifier.messages.size(), 1);
    EXPECT_EQ(script.lines(), (QStringList{"uses", "${A},", "${B};"}));
    EXPECT_TRUE(tvtest::Entries(libDir()).isEmpty());
}

// The sample store that scripts/run.sh puts beside the program resolves as shipped.
TEST_F(Resolve, TheSampleStoreResolves) {
    QFile sql(QStringLiteral(TRELVANE_SOURCE_DIR "/sample/Trelvane.sql"));
    ASSERT_TRUE(sql.open(QIODevice::ReadOnly));
    tvtest::ExecSql(dbPath, QString::fromUtf8(sql.readAll()));

    LineList script;
    script.setText(store::FS_LoadFromDB(&store->qTMP, U16(u"Отчёт_Слова"), false, &notifier));
    // Stops the test here if the load gave little or no text, since the checks below need a real
    // script.
    ASSERT_GT(script.count(), 5);
    EXPECT_TRUE(tarvBase_Main_Script_Mnemo_Prepare(store.get(), &script, &vars));
    EXPECT_TRUE(tarvBase_Main_Script_EnvVars_Prepare(&script, &vars));
    EXPECT_TRUE(script.lines().contains("  '" + libDir() + SampleLibrary + ".pas',"));
    EXPECT_TRUE(script.lines().contains("  '" + libDir() + "FS_Strings.pas';"));
    EXPECT_EQ(tvtest::Entries(libDir()), (QStringList{"FS_Strings.pas", SampleLibrary + ".pas"}));
}
