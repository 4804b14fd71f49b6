/*
 * Makes the grid, the two read-only editor panes and the parse button of the database tab, then
 * hands them to BuildParsePage to be arranged in page. The returned DbTab holds plain pointers,
 * and deleting it deletes no widget. The grid comes back without a model and lists nothing until
 * setQueryModel is called on it.
 */
#include "ui/db_tab.h"

#include "ui/fonts.h"
#include "ui/parse_page.h"
#include "ui/speed_button.h"

#include <QHeaderView>

namespace tv {
namespace {

DataGrid* makeGrid(QWidget* owner) {
    auto* grid = new DataGrid(owner);
    grid->setObjectName(QStringLiteral("DBGrid_Scr"));
    // Must be set before setQueryModel, which passes this font to ColumnWidth once and does not
    // recompute the widths when the font changes later.
    grid->horizontalHeader()->setFont(PixelFont(QStringLiteral("Tahoma"), 15));
    return grid;
}

} // namespace

DbTab BuildDbTab(EditorSettings paneSettings, QWidget* owner, QWidget* page) {
    // paneSettings is a by-value copy, so the caller's settings stay as they were.
    paneSettings.readOnly = true;

    DbTab tab;
    tab.DBGrid_Scr = makeGrid(owner);

    tab.fsSyntaxMemo3 = new EditorPane(paneSettings, owner);
    tab.fsSyntaxMemo3->setObjectName(QStringLiteral("fsSyntaxMemo3"));

    tab.sbFS_Parsing_from_DB =
        MakeSpeedButton("sbFS_Parsing_from_DB", QStringLiteral("Парсинг"), owner);

    // Set only after fsSyntaxMemo3 is built: an EditorPane reads this flag in its constructor, so
    // the change adds ReferenceMarks to the result pane alone.
    paneSettings.marksUnresolved = true;
    tab.fsSyntaxMemo4 = new EditorPane(paneSettings, owner);
    tab.fsSyntaxMemo4->setObjectName(QStringLiteral("fsSyntaxMemo4"));

    tab.page = BuildParsePage({.page = DbPageName,
                               .divider = "Splitter3",
                               .topBox = "GroupBox4",
                               .topCaption = QStringLiteral("Список скриптов в БД: "),
                               .topHeight = 137,
                               .panel = "Panel5",
                               .panelDivider = "Splitter4",
                               .sourceBox = "GroupBox5",
                               .buttonColumn = "Panel6",
                               .buttonColumnWidth = 61,
                               .topSpacer = "Panel7",
                               .bottomSpacer = nullptr,
                               .resultBox = "GroupBox6"},
                              tab.DBGrid_Scr, tab.fsSyntaxMemo3, tab.sbFS_Parsing_from_DB,
                              tab.fsSyntaxMemo4, page);
    return tab;
}

} // namespace tv
