#include "ui/db_tab.h"

#include "ui/fonts.h"
#include "ui/layout_parts.h"
#include "ui/speed_button.h"

#include <QHeaderView>
#include <iterator>

namespace tv {
namespace {

constexpr int MnemocodeColumnWidth = 497;

// The grid's columns: the field each shows and its width, 0 for the field's default width.
const struct {
    const char* field;
    int width;
} ScriptColumns[] = {
    {"npp", 0},
    {"mnemocode", MnemocodeColumnWidth},
    {"its_lib", 0},
    {"id", 0},
};

DataGrid* makeGrid() {
    auto* grid = new DataGrid;
    grid->setObjectName(QStringLiteral("DBGrid_Scr"));
    grid->horizontalHeader()->setFont(PixelFont(QStringLiteral("Tahoma"), 15));
    return grid;
}

} // namespace

QStringList ScriptGridFields() {
    QStringList fields;
    for (const auto& column : ScriptColumns)
        fields.append(QLatin1StringView(column.field));
    return fields;
}

void ShowScriptList(DataGrid* DBGrid_Scr, QueryModel* dsScr) {
    DBGrid_Scr->setQueryModel(dsScr);
    for (int column = 0; column < int(std::size(ScriptColumns)); ++column) {
        if (ScriptColumns[column].width > 0)
            DBGrid_Scr->setColumnWidth(column, ScriptColumns[column].width);
    }
}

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
