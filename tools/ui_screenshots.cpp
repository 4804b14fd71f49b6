// Writes pictures of the main window into the folder given as the first argument:
// files_tab.png after a press of the parse button with the sample script, and db_tab.png after
// a press of the database tab's parse button on the row "Отчёт_Слова" of the sample store,
// whose SQL file is the second argument. The program's folder is a fresh temporary folder.

#include "ui/data_grid.h"
#include "ui/main_window.h"
#include "ui/page_control.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Builds the store from its SQL file.
bool makeStore(const QString& sqlPath, const QString& dbPath) {
    QFile sql(sqlPath);
    if (!sql.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(sqlPath));
        return false;
    }
    sqlite3* db = nullptr;
    bool made = sqlite3_open(dbPath.toUtf8().constData(), &db) == SQLITE_OK &&
                sqlite3_exec(db, sql.readAll().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!made)
        std::fprintf(stderr, "cannot make %s: %s\n", qPrintable(dbPath), sqlite3_errmsg(db));
    sqlite3_close(db);
    return made;
}

// Makes the row whose mnemocode is given current, as a click on it does.
bool selectScript(tv::DataGrid& grid, const QString& mnemocode) {
    const QAbstractItemModel* rows = grid.model();
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex cell = rows->index(row, 1);
        if (cell.data().toString() == mnemocode) {
            grid.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
            return true;
        }
    }
    std::fprintf(stderr, "no row %s in the sample store\n", qPrintable(mnemocode));
    return false;
}

// Lets the window finish drawing, timers included (the editors widen their scroll range on one).
void settle() {
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
}

bool save(QWidget& window, const QString& path) {
    settle();
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ui_screenshots <folder> <sample store .sql>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/trelvane-XXXXXX"));
    if (!makeStore(QString::fromLocal8Bit(argv[2]), folder.filePath(QStringLiteral("Trelvane.db"))))
        return 1;
    tv::TfMain window(folder.path() + QStringLiteral("/Trelvane"));
    window.show();
    settle();

    window.findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();
    if (!save(window, out.filePath(QStringLiteral("files_tab.png"))))
        return 1;

    // The user's switch: the tab-change handler opens the store.
    auto* pages = window.findChild<tv::PageControl*>(QStringLiteral("pcMain"));
    pages->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("tsDB")));
    settle();
    if (!selectScript(*window.findChild<tv::DataGrid*>(QStringLiteral("DBGrid_Scr")),
                      QStringLiteral("Отчёт_Слова")))
        return 1;
    window.findChild<QToolButton*>(QStringLiteral("sbFS_Parsing_from_DB"))->click();
    return save(window, out.filePath(QStringLiteral("db_tab.png"))) ? 0 : 1;
}
