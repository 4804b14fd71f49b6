#pragma once

// What a grid shows of a query: its columns, each a field and a width, and the rule that turns
// a width into pixels. The database tab's list is the one table of columns.

#include <QFont>
#include <QString>
#include <vector>

namespace tv {

// The room around a cell's text, in pixels, across and down.
inline constexpr int CellPadding = 4;

// A column of a grid: the query's field it shows, by column name, and its width.
struct GridColumn {
    QString field;
    int chars = 0;  // width in characters of the grid's font
    int pixels = 0; // a fixed width instead, when not 0
};

// The columns of the database tab's list, in order: npp, mnemocode, its_lib and id.
std::vector<GridColumn> ScriptGridColumns();

// A column's width in pixels: its fixed width when it has one; otherwise `chars` times the width
// of "0" in the grid's font, plus 4, or the title's width in the title font plus 4 when wider.
int ColumnWidth(const GridColumn& column, const QString& title, const QFont& gridFont,
                const QFont& titleFont);

} // namespace tv
