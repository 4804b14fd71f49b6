// The database tab on the real window: opening the store on the first switch, the list and its
// current row mirrored into the source pane, the parse button, and the failures the user sees.

#include "core/line_list.h"
#include "core/save_encoding.h"
#include "tests/db_tab_fixture.h"
#include "tests/event_watch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

namespace {

using tvtest::SampleLibrary;
using tvtest::U16;

const QString LibText = U16(u"unit Библиотека;\r\n  procedure Привет;\r\nend.");
const QString FolderMessage =
    U16(u"Ошибка! Не найдена папка для выгрузки библиотечных скриптов из БД");

// The example script of the uses-section walk: one reference that ends the section, and a
// later one that the walk never reads.
const QStringList Example = {
    "#language PascalScript",
    "",
    "Uses",
    "  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${" + SampleLibrary + "}';",
    "",
    "Var",
    "  // ${" + SampleLibrary + "}",
};

QByteArray libraryFileBytes(const QString& text) {
    tv::LineList lines;
    lines.setText(text);
    return tv::SaveEncoding::system().encode(lines.text());
}

class DbTab : public tvtest::DbTabTest {
protected:
    // Rows in a scrambled npp order: the library, the example, a script without references
    // whose lines end in blanks.
    void makeExampleStore() {
        makeStore({
            {3, "Plain", 0, "uses\r\n  'x.pas';  \r\nbegin $(Lib_Dir) end. \t"},
            {1, SampleLibrary, 1, LibText},
            {2, "Example", 0, Example.join("\r\n")},
        });
    }
};

TEST_F(DbTab, NothingTouchesTheStoreBeforeTheFirstSwitch) {
    showDbTabOnce(); // shown by the program, the tab is built and opens nothing
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_EQ(tvtest::Entries(folder.path()), QStringList{"FS"});
    EXPECT_FALSE(window->scriptStore().FDConn.connected());

    makeExampleStore();
    const QString hash = tvtest::Sha256(dbPath);
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    EXPECT_FALSE(window->scriptStore().FDConn.connected());
    EXPECT_FALSE(qScr().active());
    EXPECT_EQ(model()->rowCount(), 0);

    clickTab(1);
    EXPECT_TRUE(window->scriptStore().FDConn.connected());
    EXPECT_EQ(tvtest::Sha256(dbPath), hash);
    EXPECT_TRUE(notifier.errors.isEmpty());
}

// The tab is built when the user first switches to it: by the moment it shows, every element is
// there and laid out and the grid has the list's columns, and the list opens after that.
TEST_F(DbTab, IsBuiltAndLaidOutByTheMomentItFirstShows) {
    makeExampleStore();
    EXPECT_EQ(window->findChild<tv::DataGrid*>(QStringLiteral("DBGrid_Scr")), nullptr);
    struct {
        QRect grid;
        QRect result;
        int columns = -1;
        bool listOpen = true;
    } atShow;
    tv::TfMain* shown = window.get();
    const tvtest::EventWatch show(child<QWidget>("tsDB"), QEvent::Show, [&] {
        auto* view = shown->findChild<tv::DataGrid*>(QStringLiteral("DBGrid_Scr"));
        auto* pane = shown->findChild<QWidget*>(QStringLiteral("fsSyntaxMemo4"));
        if (view && pane) {
            atShow.grid = QRect(view->mapTo(shown, QPoint()), view->size());
            atShow.result = QRect(pane->mapTo(shown, QPoint()), pane->size());
            atShow.columns = view->model() ? view->model()->columnCount() : -1;
        }
        atShow.listOpen = shown->scriptStore().qScr.active();
    });

    clickTab(1);
    ASSERT_GT(show.count, 0);
    EXPECT_FALSE(atShow.listOpen);
    EXPECT_EQ(atShow.columns, 4);
    EXPECT_EQ(atShow.grid, QRect(grid()->mapTo(window.get(), QPoint()), grid()->size()));
    EXPECT_EQ(atShow.result.size(), child<QWidget>("fsSyntaxMemo4")->size());
    EXPECT_FALSE(atShow.result.isEmpty());
    EXPECT_TRUE(qScr().active());
    EXPECT_EQ(gridColumn(1), QStringList({SampleLibrary, "Example", "Plain"}));

    // Its keys came with it: F9 parses the current row.
    press(QKeySequence(Qt::Key_F9));
    EXPECT_FALSE(result().join(QString()).isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

// The program never writes a row, so closing writes nothing either: the committed frames of a
// WAL store stay in its -wal file and none of the store's files changes.
TEST_F(DbTab, AWalStoreKeepsTheBytesOfAllItsFilesAfterTheWindowCloses) {
    makeStore({{1, "First", 0, "unit First;"}});
    tvtest::CommitInWal(dbPath, "INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, "
                                "mnemocode_lc) VALUES (2, 'InWal', 0, 'unit InWal;', 'inwal')");
    const QStringList files = {dbPath, dbPath + "-wal", dbPath + "-shm"};
    const auto fingerprint = [&] {
        QStringList prints;
        for (const QString& file : files)
            prints << (tvtest::Exists(file) ? tvtest::Sha256(file) : QStringLiteral("missing"));
        return prints;
    };
    ASSERT_GT(QFileInfo(dbPath + "-wal").size(), 0);
    const QStringList before = fingerprint();

    clickTab(1);
    EXPECT_EQ(gridColumn(1), (QStringList{"First", "InWal"}));
    window.reset();
    EXPECT_EQ(fingerprint(), before);
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(DbTab, AStoreThatCannotBeListedLeavesTheTabEmptyAndIsTriedAgain) {
    const struct {
        const char* what;
        std::function<void(const QString& dbPath)> make;
        QString error;
    } cases[] = {
        {"no file", [](const QString&) {}, tvtest::EnginePrefix + "no such table: fs_scripts."},
        {"a folder in its place", [](const QString& path) { QDir().mkdir(path); },
         tvtest::EnginePrefix + "unable to open database file."},
        {"a missing column",
         [](const QString& path) {
             tvtest::ExecSql(path, "CREATE TABLE fs_scripts (npp INTEGER, mnemocode "
                                   "VARCHAR(100), its_lib BOOLEAN, id INTEGER, fs_script TEXT)");
         },
         "qScr: Field 'mnemocode_lc' not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window.reset();
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        notifier.errors.clear();
        SetUp();
        c.make(dbPath);

        clickTab(1);
        EXPECT_EQ(notifier.errors, QStringList{c.error});
        // A missing file is created, empty.
        EXPECT_EQ(tvtest::Entries(folder.path()), QStringList({"FS", "Trelvane.db"}));
        EXPECT_EQ(currentPage(), child<QWidget>("tsDB"));
        EXPECT_FALSE(qScr().active());
        EXPECT_EQ(model()->rowCount(), 0);
        EXPECT_EQ(source(), QStringList{""});
        EXPECT_EQ(result(), QStringList{""});

        // The parse button only clears the result pane: the current id reads as 0.
        setResult("stale");
        pressParse();
        EXPECT_EQ(result(), QStringList{""});
        EXPECT_TRUE(notifier.messages.isEmpty());
        EXPECT_EQ(notifier.errors.size(), 1);
        EXPECT_TRUE(tvtest::Entries(libDir).isEmpty());

        // The next visit tries again.
        clickTab(0);
        clickTab(1);
        EXPECT_EQ(notifier.errors, QStringList({c.error, c.error}));
    }
}

TEST_F(DbTab, ListsTheScriptsInNppOrderAndShowsTheCurrentOne) {
    makeExampleStore();
    showDbTabOnce();
    setResult("stale");
    clickTab(1);

    ASSERT_TRUE(qScr().active());
    EXPECT_EQ(gridColumn(0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(gridColumn(1), QStringList({SampleLibrary, "Example", "Plain"}));
    EXPECT_EQ(gridColumn(2), QStringList({"True", "False", "False"}));
    EXPECT_EQ(gridColumn(3), QStringList({"2", "3", "1"}));
    QStringList titles;
    for (int column = 0; column < model()->columnCount(); ++column)
        titles << model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({U16(u"Nп/п"), U16(u"Мнемокод"), U16(u"Библиотека"), "id"}));

    EXPECT_EQ(grid()->currentIndex().row(), 0);
    EXPECT_EQ(source(), tv::LineList::split(LibText));
    EXPECT_EQ(result(), QStringList{""});

    // Another row: its script in the source pane, the result pane emptied.
    setResult("stale");
    clickCell(1, 1);
    EXPECT_EQ(qScr().currentRow(), 1);
    EXPECT_EQ(source(), Example);
    EXPECT_EQ(result(), QStringList{""});
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(DbTab, RowsWithoutARealIdShowNothingAndParseNothing) {
    tvtest::ExecSql(dbPath, "CREATE TABLE fs_scripts (npp INTEGER, mnemocode VARCHAR(100), "
                            "its_lib BOOLEAN, id INTEGER, fs_script TEXT, mnemocode_lc "
                            "VARCHAR(100));"
                            "INSERT INTO fs_scripts VALUES (1, 'Good', 0, 7, 'good text', 'good'),"
                            "(2, 'Zero', 0, 0, 'zero text', 'zero'),"
                            "(3, 'Negative', 0, -4, 'negative text', 'negative'),"
                            "(4, 'Missing', 0, NULL, 'missing text', 'missing');");
    clickTab(1);
    ASSERT_EQ(source(), QStringList{"good text"});
    for (int row : {1, 2, 3}) {
        SCOPED_TRACE(row);
        clickCell(row, 0);
        EXPECT_EQ(qScr().currentRow(), row);
        EXPECT_EQ(source(), QStringList{""});
        EXPECT_EQ(result(), QStringList{""});
        setResult("stale");
        pressParse();
        EXPECT_EQ(result(), QStringList{""});
    }
    EXPECT_TRUE(tvtest::Entries(libDir).isEmpty());
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(DbTab, AnEmptyTableShowsNoRowsAndParsesNothing) {
    makeStore({});
    clickTab(1);
    EXPECT_TRUE(qScr().active());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(source(), QStringList{""});
    EXPECT_EQ(result(), QStringList{""});
    setResult("stale");
    pressParse();
    EXPECT_EQ(result(), QStringList{""});
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(DbTab, SwitchingAwayClosesTheListAndComingBackStartsAtTheFirstRow) {
    makeExampleStore();
    clickTab(1);
    clickCell(2, 0);
    pressParse();
    ASSERT_NE(result(), QStringList{""});

    clickTab(0);
    EXPECT_FALSE(qScr().active());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(source(), QStringList{""});
    EXPECT_EQ(result(), QStringList{""});

    clickTab(1);
    EXPECT_TRUE(qScr().active());
    EXPECT_EQ(qScr().currentRow(), 0);
    EXPECT_EQ(grid()->currentIndex().row(), 0);
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(source(), tv::LineList::split(LibText));
    EXPECT_EQ(result(), QStringList{""});
}

TEST_F(DbTab, ParseExportsTheLibrariesAndShowsTheRewrittenExpandedScript) {
    makeExampleStore();
    clickTab(1);
    clickCell(1, 1);
    const QString hash = tvtest::Sha256(dbPath);

    QStringList expected = Example;
    expected[3] = "  '" + libDir + SampleLibrary + ".pas';";
    pressParse();
    EXPECT_EQ(result(), expected);
    EXPECT_EQ(source(), Example);
    EXPECT_EQ(tvtest::Entries(libDir), QStringList{SampleLibrary + ".pas"});
    EXPECT_EQ(tvtest::ReadBytes(libDir + SampleLibrary + ".pas"), libraryFileBytes(LibText));

    // Again: the same result, the file written anew.
    tvtest::WriteBytes(libDir + SampleLibrary + ".pas", "changed outside");
    pressParse();
    EXPECT_EQ(result(), expected);
    EXPECT_EQ(tvtest::Entries(libDir), QStringList{SampleLibrary + ".pas"});
    EXPECT_EQ(tvtest::ReadBytes(libDir + SampleLibrary + ".pas"), libraryFileBytes(LibText));

    // A script without references: only its path macros are expanded, trailing blanks go,
    // and no file is written.
    QFile::remove(libDir + SampleLibrary + ".pas");
    clickCell(2, 1);
    EXPECT_EQ(result(), QStringList{""});
    pressParse();
    EXPECT_EQ(result(), QStringList({"uses", "  'x.pas';", "begin lib/ end."}));
    EXPECT_TRUE(tvtest::Entries(libDir).isEmpty());

    EXPECT_EQ(tvtest::Sha256(dbPath), hash);
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(DbTab, AMissingLibraryFolderIsReportedWithOrWithoutARow) {
    for (bool withRows : {true, false}) {
        SCOPED_TRACE(withRows);
        QFile::remove(dbPath);
        makeStore(withRows ? QList<tvtest::ScriptRow>{{1, "Example", 0, Example.join("\n")}}
                           : QList<tvtest::ScriptRow>{});
        clickTab(1);
        ASSERT_TRUE(QDir(libDir).removeRecursively());
        setResult("stale");
        notifier.messages.clear();

        pressParse();
        EXPECT_EQ(notifier.messages, QStringList{FolderMessage});
        EXPECT_EQ(result(), QStringList{""});
        EXPECT_FALSE(tvtest::Exists(libDir));
        EXPECT_TRUE(notifier.errors.isEmpty());

        // Closes the list and so lets go of the file, which the next round replaces.
        clickTab(0);
        window.reset();
        SetUp();
    }
}

TEST_F(DbTab, AFailedExportStopsTheWalkAndLeavesTheResultUnexpanded) {
    const QStringList script = {
        "uses",
        "  '$(Lib_Dir)${Lib_A}',",
        "  '$(Lib_Dir)${" + SampleLibrary + "}',",
        "  '$(Lib_Dir)${Lib_C}';",
    };
    makeStore({{1, "Main", 0, script.join("\r\n")},
               {2, "Lib_A", 1, "unit A;"},
               {3, SampleLibrary, 1, LibText},
               {4, "Lib_C", 1, "unit C;"}});
    QDir().mkpath(libDir + SampleLibrary + ".pas"); // a folder where the file must go
    clickTab(1);

    pressParse();
    ASSERT_EQ(notifier.errors.size(), 1);
    EXPECT_TRUE(notifier.errors[0].startsWith("Cannot create file \"" + libDir + SampleLibrary +
                                              ".pas\". "))
        << notifier.errors[0].toStdString();
    EXPECT_EQ(result(),
              QStringList({"uses", "  '$(Lib_Dir)Lib_A.pas',",
                           "  '$(Lib_Dir)${" + SampleLibrary + "}',", "  '$(Lib_Dir)${Lib_C}';"}));
    EXPECT_EQ(tvtest::Entries(libDir), QStringList({SampleLibrary + ".pas", "Lib_A.pas"}));
    EXPECT_EQ(tvtest::ReadBytes(libDir + "Lib_A.pas"), libraryFileBytes("unit A;"));
    EXPECT_FALSE(window->scriptStore().qTMP.active());
}

// The handlers let the window repaint before their work, and with it whatever the user did
// meanwhile reaches the window: a click, a key or F9 that arrives while a tab change or a parse
// runs starts nothing, and a click on a tab leaves the tab shown.
TEST_F(DbTab, InputArrivingWhileATabChangeOrAParseRunsStartsNothing) {
    makeExampleStore();
    ASSERT_TRUE(QDir(libDir).removeRecursively()); // so each parse that runs says so
    showDbTabOnce();
    QTabBar* tabs = child<QTabWidget>("pcMain")->tabBar();
    const auto clickOn = [](QWidget* widget, QPoint at) {
        return [widget, at] { QTest::mouseClick(widget, Qt::LeftButton, {}, at); };
    };
    const auto key = [this](QKeySequence sequence) {
        return [this, sequence] {
            QWidget* focused = QApplication::focusWidget();
            QTest::keySequence(focused ? focused : window.get(), sequence);
        };
    };
    QToolButton* parse = child<QToolButton>("sbFS_Parsing_from_DB");
    tv::LineList first;
    first.setText(LibText);
    const QStringList firstScript = first.lines(); // of the first row in npp order
    const struct {
        const char* what;
        std::function<void()> input;
    } inputs[] = {
        {"F9", key(QKeySequence(Qt::Key_F9))},
        {"a click on the parse button", clickOn(parse, parse->rect().center())},
        {"Ctrl+S", key(QKeySequence(Qt::CTRL | Qt::Key_S))},
        {"a click on the file-system tab", clickOn(tabs, tabs->tabRect(0).center())},
    };
    for (const auto& in : inputs) {
        SCOPED_TRACE(in.what);
        // The input waits in the queue, which the handler started next processes first.
        bool arrived = false;
        const auto meanwhile = [&] {
            arrived = false;
            QMetaObject::invokeMethod(
                window.get(),
                [&] {
                    in.input();
                    arrived = true;
                },
                Qt::QueuedConnection);
        };

        clickTab(0);
        notifier.messages.clear();
        meanwhile();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        EXPECT_TRUE(arrived);
        settle();
        EXPECT_EQ(currentPage(), child<QWidget>("tsDB"));
        EXPECT_TRUE(qScr().active());
        EXPECT_EQ(source(), firstScript);
        EXPECT_EQ(notifier.messages, QStringList());

        meanwhile();
        pressParse();
        EXPECT_TRUE(arrived);
        settle();
        EXPECT_EQ(notifier.messages, QStringList{FolderMessage}); // one parse
        EXPECT_EQ(currentPage(), child<QWidget>("tsDB"));
        EXPECT_TRUE(qScr().active());
        EXPECT_EQ(dialogs.saves, 0);
        EXPECT_TRUE(notifier.errors.isEmpty());
    }
}

} // namespace
