#pragma once

// The list's order computed by the program: one narrow pass reads a column and the row id of
// every row, with no ORDER BY, and a vector is sorted as the engine would sort that column.
// Freeing the result is one free of one vector, and no sorter runs inside the engine.

#include "store/rowid_table.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace tv::store {

// Whether the program's comparison of the column's values is the engine's: the column
// compares text by BINARY and the store keeps its text as UTF-8, so text compares by its
// bytes as the engine's does. `table` and `column` are names as the schema holds them.
bool SortsAsStoredBytes(sqlite3* db, const QString& table, const QByteArray& column);

// The row ids of `table` that meet `filter` (every row for an empty one) sorted as "ORDER BY
// <column>, <row id>" sorts them with the column's BINARY collation: NULL first, then integers
// and reals by their numeric value (an integer and a real that are equal compare equal), then
// text by its bytes, then blobs by their bytes; ties in row id order. `column` is quoted.
// Nullopt when the engine fails.
std::optional<std::vector<qint64>> SortedRowids(sqlite3* db, const RowidTable& table,
                                                const QByteArray& column,
                                                const QByteArray& filter = QByteArray());

} // namespace tv::store
