/*
 * Lists the columns of the script grid and works out a column's width in pixels.
 */
#include "ui/grid_columns.h"

#include <QFontMetrics>
#include <algorithm>

namespace tv {

std::vector<GridColumn> ScriptGridColumns() {
    return {
        {QStringLiteral("npp"), 5},
        {QStringLiteral("mnemocode"), 0, 497},
        {QStringLiteral("its_lib"), 5}, // "False"
        {QStringLiteral("id"), 4},
    };
}

int ColumnWidth(const GridColumn& column, const QString& title, const QFont& gridFont,
                const QFont& titleFont) {
    if (column.pixels > 0)
        return column.pixels;
    // With a "0" 8 pixels wide, 5 characters need 5 * 8 + 4 = 44 pixels; a title 50 pixels wide
    // raises that to 54.
    const int cells = column.chars * QFontMetrics(gridFont).horizontalAdvance(u'0') + CellPadding;
    const int heading = QFontMetrics(titleFont).horizontalAdvance(title) + CellPadding;
    return std::max(cells, heading);
}

} // namespace tv
