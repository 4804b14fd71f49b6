#include "ui/db_tab.h"

#include "ui/fonts.h"
#include "ui/layout_parts.h"
#include "ui/speed_button.h"

#include <QHeaderView>

namespace tv {
namespace {

DataGrid* makeGrid() {
    auto* grid = new DataGrid;
    grid->setObjectName(QStringLiteral("DBGrid_Scr"));
    grid->horizontalHeader()->setFont(PixelFont(QStringLiteral("Tahoma"), 15));
    return grid;
}

} // namespace

DbTab BuildDbTab(EditorSettings paneSettings) {
    paneSettings.readOnly = true;

    DbTab tab;
    tab.page = new QWidget;
    tab.page->setObjectName(QStringLiteral("tsDB"));

    tab.DBGrid_Scr = makeGrid();

    tab.fsSyntaxMemo3 = new EditorPane(paneSettings);
    tab.fsSyntaxMemo3->setObjectName(QStringLiteral("fsSyntaxMemo3"));

    tab.sbFS_Parsing_from_DB = MakeSpeedButton("sbFS_Parsing_from_DB", QStringLiteral("Парсинг"));

    tab.fsSyntaxMemo4 = new EditorPane(paneSettings);
    tab.fsSyntaxMemo4->setObjectName(QStringLiteral("fsSyntaxMemo4"));

    QFrame* panel5 = MakePanel("Panel5", Bevel::RaisedLowered);
    Fill(panel5,
         MakeDivider(
             "Splitter4", Qt::Horizontal,
             MakeGroupBox("GroupBox5", QStringLiteral("Оригинал скрипта: "), tab.fsSyntaxMemo3),
             487,
             MakeRow({MakeButtonColumn("Panel6", 61, "Panel7", 89, tab.sbFS_Parsing_from_DB),
                      MakeGroupBox("GroupBox6", QStringLiteral("После Парсинга:"),
                                   tab.fsSyntaxMemo4)})));

    Fill(tab.page, MakeDivider("Splitter3", Qt::Vertical,
                               MakeGroupBox("GroupBox4", QStringLiteral("Список скриптов в БД: "),
                                            tab.DBGrid_Scr),
                               137, panel5));
    return tab;
}

} // namespace tv
