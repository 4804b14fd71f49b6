// The grid of the database tab: its settings and columns, the current row kept together with
// the list's, fetching in batches as it scrolls, and no key or click changing the store.

#include "tests/db_tab_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

namespace {

using tvtest::U16;

// Drives the grid with real key, mouse and wheel events and then settles, so that each check sees
// the finished result. Rows of the grid count from 0 and npp from 1.
class Grid : public tvtest::DbTabTest {
protected:
    // Scripts whose text names their row: "script <npp>".
    void makeRows(int count) {
        QList<tvtest::ScriptRow> rows;
        // npp % 2 makes every odd row a library, so the list holds both kinds.
        for (int npp = 1; npp <= count; ++npp)
            rows.append({npp, QString("S%1").arg(npp), npp % 2, QString("script %1").arg(npp)});
        makeStore(rows);
    }
    // Row 3 holds npp 4, so its text is "script 4". It is a list of one line, ready to compare
    // with source().
    QStringList scriptOf(int row) { return {QString("script %1").arg(row + 1)}; }
    void key(int key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(grid(), Qt::Key(key), modifiers);
        settle();
    }
    // Qt counts 120 units to a notch, negative for down. -360 is therefore three notches and moves
    // three rows, while 60 is half a notch: it moves nothing until a second 60 completes the
    // notch.
    void wheel(int angle) {
        tv::DataGrid* view = grid();
        const QPointF at = view->viewport()->rect().center();
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        settle();
    }
    // The row the indicator column marks.
    QList<int> markedRows() {
        // All rows are looked at, so a mark left behind on an earlier row shows up as a second
        // entry.
        QList<int> marked;
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->headerData(row, Qt::Vertical, Qt::DecorationRole).isValid())
                marked << row;
        return marked;
    }
};

TEST_F(Grid, IsReadOnlyWithOneCurrentCellAndTheColumnsOfTheList) {
    // No store has been made yet, so the settings and columns checked first can't come from an
    // opened list.
    showDbTabOnce();
    tv::DataGrid* view = grid();
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectItems);
    EXPECT_TRUE(view->tabKeyNavigation());
    EXPECT_TRUE(view->showGrid());
    EXPECT_FALSE(view->isSortingEnabled());
    // The current cell keeps its colour when the window is not the active one.
    EXPECT_EQ(view->palette().color(QPalette::Inactive, QPalette::Highlight),
              view->palette().color(QPalette::Active, QPalette::Highlight));
    QHeaderView* titles = view->horizontalHeader();
    EXPECT_TRUE(titles->sectionsMovable());
    EXPECT_TRUE(titles->sectionsClickable());
    EXPECT_FALSE(view->verticalHeader()->isHidden());
    EXPECT_EQ(titles->font().family(), "Tahoma");
    EXPECT_EQ(titles->font().pixelSize(), 15);

    // Titles and widths are there when the tab first shows, before the list first opens.
    const struct {
        QString title;
        int displayWidth; // 0: a fixed width of 497
    } columns[] = {{U16(u"Nп/п"), 5}, {U16(u"Мнемокод"), 0}, {U16(u"Библиотека"), 5}, {"id", 4}};
    ASSERT_EQ(model()->columnCount(), 4);
    // Cells and titles have separate fonts, so each width is measured with its own metrics.
    const QFontMetrics cells(view->font());
    const QFontMetrics title(titles->font());
    EXPECT_EQ(view->font().family(), "Tahoma");
    for (int column = 0; column < 4; ++column) {
        const auto& c = columns[column];
        EXPECT_EQ(model()->headerData(column, Qt::Horizontal).toString(), c.title);
        EXPECT_EQ(titles->sectionResizeMode(column), QHeaderView::Interactive);
        // The wider of digits and title wins. If "0" were 9 pixels wide, a displayWidth of 5 would
        // ask for 5 * 9 + 4 = 49, and a title of 80 pixels would raise that to 84.
        const int expected = c.displayWidth == 0
                                 ? 497
                                 : std::max(c.displayWidth * cells.horizontalAdvance('0') + 4,
                                            title.horizontalAdvance(c.title) + 4);
        EXPECT_EQ(view->columnWidth(column), expected) << column;
    }
    // The title is the wider of the two for "Библиотека" and not for "Nп/п".
    EXPECT_EQ(view->columnWidth(2), title.horizontalAdvance(columns[2].title) + 4);
    EXPECT_EQ(view->columnWidth(0), 5 * cells.horizontalAdvance('0') + 4);

    // Nothing in the model lets a cell be edited.
    makeRows(2);
    clickTab(1);

    // The title under the mouse lights up, and only that one.
    const auto sectionImage = [&](int column) {
        // Grabs the title as painted, since the highlight under the mouse can be seen only in the
        // pixels.
        const int x = titles->sectionViewportPosition(column);
        return titles->viewport()
            ->grab(QRect(x, 0, titles->sectionSize(column), titles->height()))
            .toImage();
    };
    // Both pictures are taken before the hover, as the state to compare with.
    const QImage plain0 = sectionImage(0);
    const QImage plain1 = sectionImage(1);
    const QPointF over(titles->sectionViewportPosition(1) + 10, 5);
    QHoverEvent hover(QEvent::HoverMove, over, titles->viewport()->mapToGlobal(over), over);
    QApplication::sendEvent(titles->viewport(), &hover);
    settle();
    EXPECT_EQ(sectionImage(0), plain0);
    EXPECT_NE(sectionImage(1), plain1);
    EXPECT_FALSE(model()->flags(model()->index(0, 0)) & Qt::ItemIsEditable);
    // An index that exists is used, so the refusal is not merely that of an invalid one.
    EXPECT_FALSE(model()->setData(model()->index(0, 1), "x"));
}

TEST_F(Grid, EveryChangeOfRowMovesTheListOnceAndChangesOfCellDoNot) {
    makeRows(120);
    clickTab(1);
    // Emptied before each step, so its size is the number of row changes in that step alone.
    QSignalSpy moves(model(), &tv::QueryModel::currentRowMoved);
    grid()->setFocus();

    // Each step starts where the one before it ended, so the order matters: Tab from the last cell
    // of row 3 goes to row 4, column 0, and Shift+Tab has to return to row 3, column 3. A row of
    // -1 means that the target depends on the height of the grid.
    const struct {
        const char* what;
        std::function<void()> act;
        int row;    // the list's current row afterwards
        int column; // the grid's current column afterwards
        int steps;  // row changes
    } steps[] = {
        {"click on another row", [&] { clickCell(3, 1); }, 3, 1, 1},
        {"click on the current row", [&] { clickCell(3, 2); }, 3, 2, 0},
        {"Tab", [&] { key(Qt::Key_Tab); }, 3, 3, 0},
        {"Tab at the row's last cell", [&] { key(Qt::Key_Tab); }, 4, 0, 1},
        {"Shift+Tab back", [&] { key(Qt::Key_Backtab); }, 3, 3, 1},
        {"Left", [&] { key(Qt::Key_Left); }, 3, 2, 0},
        {"Down", [&] { key(Qt::Key_Down); }, 4, 2, 1},
        {"Up", [&] { key(Qt::Key_Up); }, 3, 2, 1},
        {"Page Down", [&] { key(Qt::Key_PageDown); }, -1, 2, 1},
        {"Ctrl+Home", [&] { key(Qt::Key_Home, Qt::ControlModifier); }, 0, 0, 1},
        {"Up at the first row", [&] { key(Qt::Key_Up); }, 0, 0, 0},
        {"a notch of the wheel down", [&] { wheel(-120); }, 1, 0, 1},
        {"three notches down", [&] { wheel(-360); }, 4, 0, 3},
        {"half a notch up", [&] { wheel(60); }, 4, 0, 0},
        {"another half", [&] { wheel(60); }, 3, 0, 1},
        {"a click on a title",
         [&] {
             QHeaderView* titles = grid()->horizontalHeader();
             QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                               QPoint(titles->sectionViewportPosition(1) + 5, 5));
             settle();
         },
         3, 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // A marker in the result pane: a change of row must clear it, and a move within the row
        // must leave it.
        setResult("stale");
        moves.clear();
        s.act();
        // For Page Down the list's own row is taken, and the grid, the mark and the source text
        // are then checked against it.
        const int row = s.row >= 0 ? s.row : int(qScr().currentRow());
        // Signals are counted, not the distance: Page Down passes many rows with one signal, while
        // three notches of the wheel give three.
        EXPECT_EQ(moves.size(), s.steps);
        EXPECT_EQ(qScr().currentRow(), row);
        EXPECT_EQ(grid()->currentIndex().row(), row);
        EXPECT_EQ(grid()->currentIndex().column(), s.column);
        EXPECT_EQ(markedRows(), QList<int>{row});
        EXPECT_EQ(source(), scriptOf(row));
        if (s.steps > 0) {
            // A cleared pane still has one empty line, so the list is not empty.
            EXPECT_EQ(result(), QStringList{""});
        } else {
            EXPECT_EQ(result(), QStringList{"stale"});
        }
        // One cell selected: the current one.
        EXPECT_EQ(grid()->selectionModel()->selectedIndexes(),
                  QModelIndexList{grid()->currentIndex()});
    }
    // Titles sort nothing.
    EXPECT_EQ(cellText(0, 0), "1");
    EXPECT_EQ(cellText(1, 0), "2");
    // The last step was the click on a title, and it did not send the list back to its first row.
    EXPECT_GT(qScr().currentRow(), 0);
}

TEST_F(Grid, ColumnsKeepTheUsersWidthsAndOrderAcrossVisits) {
    makeRows(3);
    clickTab(1);
    QHeaderView* titles = grid()->horizontalHeader();
    // moveSection takes visual positions, and resizeSection the column's logical number, which
    // moving does not change.
    titles->moveSection(3, 0);
    titles->resizeSection(1, 120);
    // Leaving the tab empties the model, so width and order have to outlast its rows going and
    // coming back.
    clickTab(0);
    clickTab(1);
    EXPECT_EQ(titles->logicalIndex(0), 3);
    EXPECT_EQ(grid()->columnWidth(1), 120);
    // cellText reads by the model's column, so 1 is still the mnemocode although "id" is now shown
    // first.
    EXPECT_EQ(cellText(0, 1), "S1");
    EXPECT_EQ(source(), QStringList{"script 1"});
}

TEST_F(Grid, TheModelPassesQtsModelTesterThroughOpeningFetchingAndClosing) {
    // With batches of 50 this makes three full ones and a last one of 20.
    makeRows(170);
    showDbTabOnce();
    // Attached before the list opens, so the opening is watched too. Fatal ends the program at the
    // first broken rule.
    QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    tester.setUseFetchMore(true);
    clickTab(1);
    // Compared with the list's own count and not with 50, because the tester may fetch rows
    // itself.
    EXPECT_EQ(model()->rowCount(), int(qScr().recordCount()));
    key(Qt::Key_End, Qt::ControlModifier);
    // The first press goes to the last row known so far; the second can reach rows fetched since.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(model()->rowCount(), int(qScr().recordCount()));
    clickTab(0);
    EXPECT_EQ(model()->rowCount(), 0);
    clickTab(1);
    EXPECT_EQ(model()->rowCount(), int(qScr().recordCount()));
}

TEST_F(Grid, ScrollingFetchesOnlyTheBatchesTheGridAsksFor) {
    // Far more rows than are scrolled to, so that fetching everything at once would show in the
    // counts.
    makeRows(10000);
    clickTab(1);
    EXPECT_EQ(qScr().recordCount(), 50);
    EXPECT_EQ(model()->rowCount(), 50);
    EXPECT_TRUE(model()->canFetchMore({}));

    // Scrolling to the end of what is shown brings the next batch, one at a time.
    QScrollBar* bar = grid()->verticalScrollBar();
    for (int batches = 2; batches <= 4; ++batches) {
        // The maximum is read again in each round, since it grows with the rows fetched.
        bar->setValue(bar->maximum());
        settle();
        EXPECT_EQ(qScr().recordCount(), 50 * batches);
        EXPECT_EQ(model()->rowCount(), 50 * batches);
    }
    // Moving the current row to the last fetched row does the same.
    grid()->setFocus();
    // Lands on row 199, the last of the 200 fetched. That brings the fifth batch, but the current
    // row stays where it is and does not follow the new end.
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(qScr().recordCount(), 250);
    EXPECT_EQ(qScr().currentRow(), 199);
    EXPECT_EQ(source(), scriptOf(199));
    // Scrolling back up fetches nothing.
    bar->setValue(0);
    settle();
    EXPECT_EQ(qScr().recordCount(), 250);
    // Batches once fetched stay in the model after scrolling back: row 249 is npp 250.
    EXPECT_EQ(cellText(249, 0), "250");
}

TEST_F(Grid, NoKeyOrClickChangesTheStore) {
    makeRows(5);
    // Taken once the rows are written and before the window opens the file.
    const QString hash = tvtest::Sha256(dbPath);
    clickTab(1);
    tv::DataGrid* view = grid();
    view->setFocus();
    // Gives Ctrl+V something to paste.
    QApplication::clipboard()->setText("pasted");

    clickCell(1, 1);
    // A double click and typing are the usual ways to open an editor in an item view, as is F2
    // below.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                       view->visualRect(model()->index(1, 1)).center());
    QTest::keyClicks(view, "typed");
    for (int k : {Qt::Key_F2, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Insert, Qt::Key_Delete,
                  Qt::Key_Backspace, Qt::Key_Space, Qt::Key_Escape})
        key(k);
    key(Qt::Key_Delete, Qt::ControlModifier);
    key(Qt::Key_V, Qt::ControlModifier);
    // Leaving the row is a point at which a pending edit could be saved, so it is tried between
    // two rounds of typing.
    key(Qt::Key_Down);
    QTest::keyClicks(view, "more");
    key(Qt::Key_Return);
    QHeaderView* titles = view->horizontalHeader();
    QTest::mouseDClick(titles->viewport(), Qt::LeftButton, {},
                       QPoint(titles->sectionViewportPosition(0) + 5, 5));
    clickTab(0);
    window.reset(); // lets go of the file

    // Compared after the window is gone, so a write made while closing would be noticed as well.
    EXPECT_EQ(tvtest::Sha256(dbPath), hash);
    EXPECT_TRUE(notifier.errors.isEmpty());
}

} // namespace
