// The database tab driven from the keyboard and by the gestures the toolkit would otherwise
// take its own way: the focus kept on the page, no search by typing, the indicator column, the
// column borders, the tab strip's wheel and the parse keys.

#include "core/line_list.h"
#include "core/save_encoding.h"
#include "tests/db_tab_fixture.h"
#include "tests/keyboard_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <map>

namespace {

using tvtest::U16;

// Drives the database page with keys, clicks and wheel turns on the real window, then compares
// what each input leaves behind: page, focus, current row, both panes, column widths and
// notifications. The tests run tables of cases on one window, so each round first restores a known
// state. Script texts name their row, which lets the source pane prove which row is shown. The
// store must be filled before the page is opened, because opening it loads the list. Calling
// countScrolls before or after that decides whether the opening itself is counted.
class DbKeyboard : public tvtest::KeyboardTest<tvtest::DbTabTest> {
protected:
    // Scripts whose text names their row: "script <npp>".
    void makeRows(int count) {
        QList<tvtest::ScriptRow> rows;
        // npp counts from 1 but grid rows from 0, so row 2 holds npp 3 and scriptOf(2) is "script
        // 3".
        for (int npp = 1; npp <= count; ++npp)
            rows.append({npp, QString("S%1").arg(npp), 0, QString("script %1").arg(npp)});
        makeStore(rows);
    }
    QStringList scriptOf(int row) { return {QString("script %1").arg(row + 1)}; }

    // Counts the runs of TfMain::qScrAfterScroll: the list's after-scroll event still runs the
    // window's handler, and adds one to scrolls first.
    void countScrolls() {
        qScr().setAfterScroll([this](tv::store::Query& DataSet) {
            ++scrolls;
            // Forwarding keeps the window's own reaction to a row change, so counting does not
            // alter the behaviour under test.
            window->qScrAfterScroll(DataSet);
        });
    }
    // The list's current row, made current as the user does, by a click on one of its cells.
    void goToRow(int row) {
        // The click can move the focus, and on a new row it empties the result pane, so callers
        // set the focus and the "stale" text after this call.
        clickCell(row, 1);
        settle();
        // A failed ASSERT leaves only this helper; the calling test records the failure and goes
        // on.
        ASSERT_EQ(qScr().currentRow(), row);
    }
    void clickIndicator(int row) {
        QHeaderView* indicator = grid()->verticalHeader();
        // The header is a scroll area, so the click goes to its viewport, in viewport coordinates.
        // With unscrolled rows 20 pixels high, row 4 is clicked at y = 80 + 10 = 90.
        QTest::mouseClick(indicator->viewport(), Qt::LeftButton, {},
                          QPoint(indicator->width() / 2, indicator->sectionViewportPosition(row) +
                                                             indicator->sectionSize(row) / 2));
        settle();
    }
    // A double-click on the right border of a column's title, where a drag resizes it.
    void doubleClickBorder(int column) {
        QHeaderView* titles = grid()->horizontalHeader();
        // The last pixel that still belongs to the column: one starting at 0 and 80 wide gives x =
        // 79, close enough to the edge for the header to treat it as the resize handle. Qt's table
        // view normally fits the column to its contents on a double-click there.
        const QPoint border(titles->sectionViewportPosition(column) + titles->sectionSize(column) -
                                1,
                            titles->height() / 2);
        QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {}, border);
        settle();
    }
    QList<int> columnWidths() {
        QList<int> widths;
        for (int column = 0; column < model()->columnCount(); ++column)
            widths << grid()->columnWidth(column);
        return widths;
    }

    int scrolls = 0;
};

TEST_F(DbKeyboard, KeysAndGesturesChangeOnlyWhatTheyShould) {
    makeRows(6);
    clickTab(1);
    countScrolls();
    // Taken once, after the page is built; every case is compared with these widths, so a case
    // that changes one also fails those after it.
    const QList<int> widths = columnWidths();
    // The text of row 2, the row each case starts on. It holds no references or macros, so parsing
    // shows it unchanged.
    const QStringList parsed{"script 3"};

    const struct {
        const char* what;
        const char* from; // where the focus is first
        std::function<void()> act;
        int row;            // the list's current row afterwards
        int scrolls;        // runs of qScrAfterScroll
        const char* to;     // where the focus is afterwards
        QStringList result; // the result pane afterwards ("stale" before)
    } cases[] = {
        {"Ctrl+Tab in the grid",
         "DBGrid_Scr",
         [&] { press(tvtest::CtrlTab); },
         2,
         0,
         "fsSyntaxMemo3",
         {"stale"}},
        {"Ctrl+Tab in the source pane",
         "fsSyntaxMemo3",
         [&] { press(tvtest::CtrlTab); },
         2,
         0,
         "fsSyntaxMemo4",
         {"stale"}},
        {"Ctrl+Tab in the result pane",
         "fsSyntaxMemo4",
         [&] { press(tvtest::CtrlTab); },
         2,
         0,
         tvtest::TabStrip,
         {"stale"}},
        {"Ctrl+Shift+Tab in the result pane",
         "fsSyntaxMemo4",
         [&] { press(tvtest::CtrlShiftTab); },
         2,
         0,
         "fsSyntaxMemo3",
         {"stale"}},
        {"Ctrl+Shift+Tab in the source pane",
         "fsSyntaxMemo3",
         [&] { press(tvtest::CtrlShiftTab); },
         2,
         0,
         "DBGrid_Scr",
         {"stale"}},
        {"Ctrl+Shift+Tab in the grid",
         "DBGrid_Scr",
         [&] { press(tvtest::CtrlShiftTab); },
         2,
         0,
         tvtest::TabStrip,
         {"stale"}},
        {"Tab on the tab strip",
         tvtest::TabStrip,
         [&] { press(tvtest::Tab); },
         2,
         0,
         "DBGrid_Scr",
         {"stale"}},
        {"letters and digits typed in the grid",
         "DBGrid_Scr",
         [&] { QTest::keyClicks(QApplication::focusWidget(), "S5s1 script 4"); },
         2,
         0,
         "DBGrid_Scr",
         {"stale"}},
        {"the wheel over the tab strip",
         "DBGrid_Scr",
         [&] {
             // One notch up, one down, then three down. A switch away and back would end on the
             // same page, but the reopened list would stand on row 0 with a scroll counted, so the
             // row and count checks catch what the page check misses.
             for (int angle : {120, -120, -360})
                 wheelOverTabStrip(angle);
         },
         2,
         0,
         "DBGrid_Scr",
         {"stale"}},
        {"a click on another row's indicator",
         "fsSyntaxMemo4",
         [&] { clickIndicator(4); },
         4,
         1,
         "DBGrid_Scr",
         {""}},
        {"a click on the current row's indicator",
         "DBGrid_Scr",
         [&] { clickIndicator(2); },
         2,
         0,
         "DBGrid_Scr",
         {"stale"}},
        {"a double-click on a column border",
         "DBGrid_Scr",
         [&] {
             for (int column = 0; column < 4; ++column)
                 doubleClickBorder(column);
         },
         2,
         0,
         "DBGrid_Scr",
         {"stale"}},
        {"F9 in the grid", "DBGrid_Scr", [&] { press(tvtest::F9); }, 2, 0, "DBGrid_Scr", parsed},
        {"F9 in the result pane", "fsSyntaxMemo4", [&] { press(tvtest::F9); }, 2, 0,
         "fsSyntaxMemo4", parsed},
        {"F9 on the tab strip", tvtest::TabStrip, [&] { press(tvtest::F9); }, 2, 0,
         tvtest::TabStrip, parsed},
        {"Ctrl+Return in the source pane", "fsSyntaxMemo3", [&] { press(tvtest::CtrlReturn); }, 2,
         0, "fsSyntaxMemo3", parsed},
        {"Ctrl+Return in the result pane",
         "fsSyntaxMemo4",
         [&] { press(tvtest::CtrlReturn); },
         2,
         0,
         "fsSyntaxMemo4",
         {"stale"}},
        {"Ctrl+Return in the grid",
         "DBGrid_Scr",
         [&] { press(tvtest::CtrlReturn); },
         2,
         0,
         "DBGrid_Scr",
         {"stale"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A failed case may have left another page open; going back keeps the failure from
        // spreading to the next cases.
        if (pageName() != "tsDB")
            clickTab(1);
        // This comes before the focus, the result text and the counter are set. After the case
        // that ends on row 4, the move back to row 2 runs the scroll handler, which would
        // otherwise spoil all three.
        goToRow(2);
        focusOn(c.from);
        // A marker no script contains. If it survives, neither a parse nor a row change took
        // place; an empty pane means a row change, and the script text means a parse.
        setResult("stale");
        scrolls = 0;
        c.act();
        EXPECT_EQ(pageName(), QString("tsDB"));
        EXPECT_EQ(qScr().currentRow(), c.row);
        // The dataset and the grid each hold a current row, and the two must agree.
        EXPECT_EQ(grid()->currentIndex().row(), c.row);
        EXPECT_EQ(scrolls, c.scrolls);
        EXPECT_EQ(focusName(), QString(c.to));
        EXPECT_EQ(source(), scriptOf(c.row));
        EXPECT_EQ(result(), c.result);
        EXPECT_EQ(columnWidths(), widths);
    }
    // Checked once at the end, since nothing clears the notifier between cases.
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(DbKeyboard, CtrlTabSwitchesPagesOnlyFromElementsThatDoNotTakeTab) {
    makeRows(3);
    // Set before the page is first opened, so the opening counts as the first run.
    countScrolls();
    // The path variables do not take Tab: Ctrl+Tab there is the page control's.
    focusOn("Memo_EV");
    press(tvtest::CtrlTab);
    EXPECT_EQ(pageName(), QString("tsDB"));
    EXPECT_EQ(scrolls, 1); // the list opened at its first row
    EXPECT_EQ(source(), scriptOf(0));

    // The second run. Standing on row 1 also makes the return to row 0 visible after the list is
    // reopened.
    goToRow(1);
    focusOn(tvtest::TabStrip);
    press(tvtest::CtrlShiftTab);
    EXPECT_EQ(pageName(), QString("tsFiles"));
    EXPECT_FALSE(qScr().active());
    press(tvtest::CtrlTab);
    EXPECT_EQ(pageName(), QString("tsDB"));
    EXPECT_EQ(qScr().currentRow(), 0);
    // Opening, the click on row 1 and reopening make three; closing the list adds none.
    EXPECT_EQ(scrolls, 3);
}

TEST_F(DbKeyboard, EveryElementOfTheDatabaseTabIsReachedAndShowsItsFocus) {
    makeRows(3);
    clickTab(1);
    countScrolls();
    using tvtest::CtrlShiftTab;
    using tvtest::CtrlTab;
    using tvtest::ShiftTab;
    using tvtest::Tab;
    // The strip is left with plain Tab because Ctrl+Tab there switches pages, while the grid and
    // panes are left with Ctrl+Tab. Comparing with focusable() makes an element that can take the
    // focus but is not on this route fail the test.
    EXPECT_EQ(walk(tvtest::TabStrip, {{Tab, "DBGrid_Scr"},
                                      {CtrlTab, "fsSyntaxMemo3"},
                                      {CtrlTab, "fsSyntaxMemo4"},
                                      {CtrlTab, tvtest::TabStrip}}),
              focusable());
    EXPECT_EQ(walk(tvtest::TabStrip, {{ShiftTab, "fsSyntaxMemo4"},
                                      {CtrlShiftTab, "fsSyntaxMemo3"},
                                      {CtrlShiftTab, "DBGrid_Scr"},
                                      {CtrlShiftTab, tvtest::TabStrip}}),
              focusable());
    EXPECT_EQ(pageName(), QString("tsDB"));
    // The list was opened before counting began, so a single run here would mean that moving the
    // focus disturbed the row.
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(qScr().currentRow(), 0);
}

QByteArray libraryBytes(const QString& text) {
    // Passing the text through LineList and the system save encoding gives the expected bytes the
    // line breaks and code page of this machine instead of fixed ones.
    tv::LineList lines;
    lines.setText(text);
    return tv::SaveEncoding::system().encode(lines.text());
}

// What one press of the parse button leaves behind.
struct Outcome {
    QStringList result;
    // Sorted by name, so the order in which the folder is listed does not affect equality.
    std::map<QString, QByteArray> files; // the library folder's files and their bytes
    QStringList messages;
    QStringList errors;
    // Defaulted, so a field added later is compared as well.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Outcome.
void PrintTo(const Outcome& outcome, std::ostream* os) {
    *os << "result {" << outcome.result.join(" | ").toStdString() << "}, files {";
    // Sizes stand in for the contents, so equal sizes in a failure message do not mean equal
    // bytes.
    for (const auto& [name, bytes] : outcome.files)
        *os << name.toStdString() << " (" << bytes.size() << " bytes) ";
    *os << "}, messages {" << outcome.messages.join(" | ").toStdString() << "}, errors {"
        << outcome.errors.join(" | ").toStdString() << "}";
}

TEST_F(DbKeyboard, F9AndCtrlReturnParseTheDatabaseScriptAsAClickDoes) {
    const QString lib = U16(u"FS_Библиотека_01");
    makeStore({
        {1, "Main", 0, "uses\r\n  '$(Lib_Dir)${" + lib + "}';  \r\nbegin end."},
        {2, lib, 1, U16(u"unit Библиотека;")},
        {3, "Failing", 0, "uses\r\n  '${Broken}';"},
        {4, "Broken", 1, "unit Broken;"},
    });
    clickTab(1);
    // A folder of that name makes the file impossible to create, without relying on access rights.
    QDir().mkpath(libDir + "Broken.pas"); // a folder where that library's file must go

    const auto outcome = [&](const std::function<void()>& parse) {
        // Removes what the previous parse exported, so each file seen afterwards was written by
        // this one. Broken.pas stays because it is the obstacle the failing scene needs.
        for (const QString& name : tvtest::Entries(libDir))
            if (name != "Broken.pas")
                QFile::remove(libDir + name);
        notifier.messages.clear();
        notifier.errors.clear();
        setResult("stale");
        parse();
        settle();
        Outcome seen{result(), {}, notifier.messages, notifier.errors};
        for (const QString& name : tvtest::Entries(libDir))
            seen.files[name] = QFileInfo(libDir + name).isDir() ? QByteArray("<folder>")
                                                                : tvtest::ReadBytes(libDir + name);
        return seen;
    };
    const QString folderMessage =
        U16(u"Ошибка! Не найдена папка для выгрузки библиотечных скриптов из БД");
    // Rows count from 0 in npp order, so row 2 is "Failing". In the first scene $(Lib_Dir) becomes
    // lib/, the reference becomes the library's file name and the blanks after the semicolon go;
    // in the second the reference stays as written because its export failed.
    const struct {
        const char* what;
        int row;
        std::function<void()> prepare;
        Outcome expected; // of a click
    } scenes[] = {
        {"a library exported",
         0,
         [] {},
         {{"uses", "  'lib/" + lib + ".pas';", "begin end."},
          {{"Broken.pas", "<folder>"}, {lib + ".pas", libraryBytes(U16(u"unit Библиотека;"))}},
          {},
          {}}},
        {"an export that fails",
         2,
         [] {},
         {{"uses", "  '${Broken}';"}, {{"Broken.pas", "<folder>"}}, {}, {"error"}}},
        {"the library folder missing",
         0,
         [&] { QDir(libDir).removeRecursively(); },
         {{""}, {}, {folderMessage}, {}}},
    };
    // The last scene deletes the library folder and nothing restores it, so a scene that needs the
    // folder must stand before it.
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.what);
        goToRow(scene.row);
        scene.prepare();
        // The click is the reference: the keys below must match it exactly, error text included.
        const Outcome clicked = outcome([&] { pressParse(); });
        // Only this copy has its error texts replaced, which leaves the real ones in clicked for
        // the comparisons with the keys.
        Outcome shown = clicked;
        for (QString& error : shown.errors)
            error = "error"; // its text is the file system's; here only its showing counts
        EXPECT_EQ(shown, scene.expected);
        for (const char* focus : {"DBGrid_Scr", "fsSyntaxMemo3", "fsSyntaxMemo4"}) {
            SCOPED_TRACE(std::string("F9 in ") + focus);
            focusOn(focus);
            EXPECT_EQ(outcome([&] { press(tvtest::F9); }), clicked);
            EXPECT_EQ(focusName(), QString(focus));
        }
        // Ctrl+Return is tried from the source pane alone, since in the grid and the result pane
        // it parses nothing.
        focusOn("fsSyntaxMemo3");
        EXPECT_EQ(outcome([&] { press(tvtest::CtrlReturn); }), clicked) << "Ctrl+Return";
        EXPECT_EQ(qScr().currentRow(), scene.row);
    }
}

} // namespace
