// Writes pictures of the main window into the folder given as the first argument:
// files_tab.png after a press of the parse button with the sample script; db_tab.png after a
// press of the database tab's parse button on the row "Отчёт_Слова" of the sample store, whose
// SQL file is the second argument, and bottom_strip.png, the lower edge of the window at that
// moment with the tooltip of the strip's report; unresolved_mark.png after a parse of a script
// one of whose libraries the store does not hold, with the mouse resting on its mark. The
// program's folder is a fresh temporary folder.

#include "ui/data_grid.h"
#include "ui/editor_pane.h"
#include "ui/main_window.h"
#include "ui/page_control.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWindow>
#include <Qsci/qsciscintilla.h>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int BottomStripShotHeight = 150;

// A script of the store that names a library the sample store does not hold.
const char* const IncompleteScript =
    "INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, mnemocode_lc) VALUES "
    "(5, 'Отчёт_Неполный', 0, '#language PascalScript\n\nUses\n"
    "  ''$(App_Dir)$(Scr_Dir)$(Lib_Dir)${FS_Библиотека_01}'',\n"
    "  ''$(App_Dir)$(Scr_Dir)$(Lib_Dir)${FS_Графики}'';\n\n"
    "Var\n  Текст: String;\n\nBEGIN\n  Текст:= ''$(Tmp_Dir)'';\n  ShowMessage(Текст);\nEND.', "
    "'отчёт_неполный');";

// Builds the store from its SQL file and adds the script above.
bool makeStore(const QString& sqlPath, const QString& dbPath) {
    QFile sql(sqlPath);
    if (!sql.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(sqlPath));
        return false;
    }
    sqlite3* db = nullptr;
    bool made =
        sqlite3_open(dbPath.toUtf8().constData(), &db) == SQLITE_OK &&
        sqlite3_exec(db, sql.readAll().constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
        sqlite3_exec(db, IncompleteScript, nullptr, nullptr, nullptr) == SQLITE_OK;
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

// Rests the mouse on the first place that shows text in the pane, as Scintilla reports it.
bool restOnMark(tv::EditorPane& pane, const QString& text) {
    QsciScintilla* editor = pane.editor();
    const qsizetype at = editor->text().toUtf8().indexOf(text.toUtf8());
    if (at < 0) {
        std::fprintf(stderr, "no %s in the result pane\n", qPrintable(text));
        return false;
    }
    const long position = long(at) + 2;
    const int x =
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, position));
    const int y =
        int(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, position));
    const int lineHeight = int(editor->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));
    emit editor->SCN_DWELLSTART(int(position), x, y + lineHeight);
    return true;
}

// Lets the window finish drawing, timers included (the editors widen their scroll range on one).
void settle() {
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
}

bool saved(const QPixmap& picture, const QString& path) {
    if (!picture.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The bottom part of the screen under the window, height high: a tooltip is a window of its own,
// so only the screen shows it with the window.
QPixmap grabScreen(QWidget& window, int height) {
    settle();
    const QRect frame = window.frameGeometry();
    return window.screen()->grabWindow(0, frame.x(), frame.bottom() + 1 - height, frame.width(),
                                       height);
}

bool save(QWidget& window, const QString& path) {
    settle();
    return saved(window.grab(), path);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: ui_screenshots <folder> <sample store .sql>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // A short folder name, so that the tooltips of the marks fit beside them.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/tv-XXXXXX"));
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
    if (!save(window, out.filePath(QStringLiteral("db_tab.png"))))
        return 1;
    // In the screen's bottom right corner the tooltips open upwards and leftwards, over the
    // window, where the pictures show them.
    const QRect area = window.screen()->geometry();
    window.move(area.right() + 1 - window.frameGeometry().width(),
                area.bottom() + 1 - window.frameGeometry().height());
    settle();
    auto* report = window.findChild<QWidget*>(QStringLiteral("exportReport"));
    QToolTip::showText(report->mapToGlobal(QPoint(40, report->height() / 2)), report->toolTip(),
                       report);
    if (!saved(grabScreen(window, BottomStripShotHeight),
               out.filePath(QStringLiteral("bottom_strip.png"))))
        return 1;
    QToolTip::hideText();

    if (!selectScript(*window.findChild<tv::DataGrid*>(QStringLiteral("DBGrid_Scr")),
                      QStringLiteral("Отчёт_Неполный")))
        return 1;
    window.findChild<QToolButton*>(QStringLiteral("sbFS_Parsing_from_DB"))->click();
    settle();
    if (!restOnMark(*window.findChild<tv::EditorPane*>(QStringLiteral("fsSyntaxMemo4")),
                    QStringLiteral("FS_Графики.pas")))
        return 1;
    return saved(grabScreen(window, window.frameGeometry().height()),
                 out.filePath(QStringLiteral("unresolved_mark.png")))
               ? 0
               : 1;
}
