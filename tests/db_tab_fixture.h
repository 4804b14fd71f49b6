#pragma once

// The real main window with its program folder a temporary folder, where the tests put a real
// "Trelvane.db" before they switch to the database tab as a user does.

#include "tests/store_fixture.h"
#include "tests/test_support.h"
#include "ui/data_grid.h"
#include "ui/editor_pane.h"
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace tvtest {

class DbTabTest : public ::testing::Test {
protected:
    DbTabTest() : dbPath(folder.file("Trelvane.db")), libDir(folder.path() + "FS/lib/") {}

    void SetUp() override {
        window = std::make_unique<tv::TfMain>(folder.file("Trelvane"), &notifier);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    template <class T> T* child(const char* name) {
        T* found = window->findChild<T*>(QLatin1StringView(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    tv::DataGrid* grid() { return child<tv::DataGrid>("DBGrid_Scr"); }
    tv::QueryModel* model() { return grid()->queryModel(); }
    tv::store::Query& qScr() { return window->scriptStore().qScr; }
    QStringList source() { return child<tv::EditorPane>("fsSyntaxMemo3")->lines().lines(); }
    QStringList result() { return child<tv::EditorPane>("fsSyntaxMemo4")->lines().lines(); }
    void setResult(const QString& text) { child<tv::EditorPane>("fsSyntaxMemo4")->setText(text); }
    QWidget* currentPage() { return child<QTabWidget>("pcMain")->currentWidget(); }

    // The standard table with these rows.
    void makeStore(const QList<ScriptRow>& rows) {
        ExecSql(dbPath, QString::fromUtf8(StandardTable));
        InsertRows(dbPath, rows);
    }
    // Clicks a tab as the user does: 0 the file-system tab, 1 the database tab.
    void clickTab(int index) {
        QTabBar* bar = child<QTabWidget>("pcMain")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        settle();
    }
    void pressParse() {
        QTest::mouseClick(child<QToolButton>("sbFS_Parsing_from_DB"), Qt::LeftButton);
    }
    void clickCell(int row, int column) {
        tv::DataGrid* view = grid();
        const QRect cell = view->visualRect(view->model()->index(row, column));
        ASSERT_TRUE(view->viewport()->rect().contains(cell.center())) << row << "," << column;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QString cellText(int row, int column) { return model()->index(row, column).data().toString(); }
    // The first column of every row the grid shows.
    QStringList gridColumn(int column) {
        QStringList texts;
        for (int row = 0; row < model()->rowCount(); ++row)
            texts << cellText(row, column);
        return texts;
    }
    // Lets the grid do what it does after a change: lay out, fetch, repaint.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TempFolder folder;
    QString dbPath;
    QString libDir;
    RecordingNotifier notifier;
    std::unique_ptr<tv::TfMain> window;
};

} // namespace tvtest
