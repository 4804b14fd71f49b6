#pragma once

// Reading an ordinary table of the store by row id: whether a table name resolves to such a
// table, and how statements name the table and its row id.

#include "store/sqlite_handles.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tv::store {

// How statements name a table and its row id.
struct RowidTable {
    QByteArray table; // quoted: "main"."fs_scripts"
    QByteArray rowid; // the first of rowid, _rowid_ and oid that no column of the table takes
};

// What an unqualified `name` means in a statement on db, when that is an ordinary table of the
// main database with row ids: no view, virtual or WITHOUT ROWID table, no temporary object of
// the name in front of it, and a name of the row id left free by its columns. Nullopt in every
// other case, and when the engine fails to tell.
std::optional<RowidTable> FindRowidTable(sqlite3* db, const QString& name);

// The name as an SQL identifier in double quotes.
QByteArray QuotedName(const QString& name);

// Prepares sql on db; a null handle when the engine refuses it.
StmtHandle TryPrepare(sqlite3* db, const QByteArray& sql);

} // namespace tv::store
