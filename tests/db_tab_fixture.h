#pragma once

// The real main window with its program folder a temporary folder, where the tests put a real
// "Trelvane.db" before they switch to the database tab as a user does.

#include "tests/store_fixture.h"
#include "tests/window_fixture.h"
#include "ui/data_grid.h"
#include "ui/editor_pane.h"
#include "ui/main_window.h"

#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace tvtest {

class DbTabTest : public WindowTest {
protected:
    DbTabTest() : dbPath(folder.file("Trelvane.db")), libDir(folder.path() + "FS/lib/") {}

    tv::DataGrid* grid() { return child<tv::DataGrid>("DBGrid_Scr"); }
    tv::QueryModel* model() { return grid()->queryModel(); }
    tv::store::Query& qScr() { return window->scriptStore().qScr; }
    QStringList source() { return child<tv::EditorPane>("fsSyntaxMemo3")->lines().lines(); }
    QStringList result() { return child<tv::EditorPane>("fsSyntaxMemo4")->lines().lines(); }
    void setResult(const QString& text) { child<tv::EditorPane>("fsSyntaxMemo4")->setText(text); }

    // The standard table with these rows.
    void makeStore(const QList<ScriptRow>& rows) { MakeStore(dbPath, rows); }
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
    // The texts of one column, every row the grid shows.
    QStringList gridColumn(int column) {
        QStringList texts;
        for (int row = 0; row < model()->rowCount(); ++row)
            texts << cellText(row, column);
        return texts;
    }

    QString dbPath;
    QString libDir;
};

} // namespace tvtest
