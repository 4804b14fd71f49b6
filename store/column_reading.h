#pragma once

// Reading a prepared statement's result columns: their names, their kinds and the values of
// the current row. Inside the store only, where the engine's types are known.

#include "store/field_kind.h"
#include "store/field_value.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sqlite3.h>

namespace tv::store {

// The result column's name as the statement gives it.
QString ColumnNameOf(sqlite3_stmt* stmt, int col);

// The column's kind from its declared type; the table's metadata tells an AUTOINCREMENT key.
ColumnKind KindOfColumn(sqlite3_stmt* stmt, int col);

// Reads column col of the current row of stmt as a field of this kind keeps it: integer kinds
// as 64-bit integers, number kinds as doubles, Boolean and Variant by their storage class,
// everything else as UTF-16 text. utf8Store: the store keeps its text in UTF-8 (PRAGMA
// encoding), which lets the program decode it.
FieldValue ReadValue(sqlite3_stmt* stmt, int col, FieldKind kind, bool utf8Store = false);

// Whether the store of db keeps its text in UTF-8.
bool StoresUtf8(sqlite3* db);

} // namespace tv::store
