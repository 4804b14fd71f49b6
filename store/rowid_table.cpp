#include "store/rowid_table.h"

#include "core/strings.h"

#include <QStringList>
#include <sqlite3.h>

namespace tv::store {
namespace {

QString textOf(sqlite3_stmt* stmt, int col) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                             sqlite3_column_bytes(stmt, col));
}

bool bindText(sqlite3_stmt* stmt, int index, const QString& text) {
    // The length is in bytes, two for each UTF-16 unit, so npp gives 6. SQLITE_TRANSIENT has the
    // engine copy the text, which need not outlive the call.
    return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT) ==
           SQLITE_OK;
}

// Every schema that holds an object of the name must be main, and there it must be a table
// that keeps row ids.
bool isOrdinaryMainTable(sqlite3* db, const QString& name) {
    const StmtHandle list = TryPrepare(db, "SELECT schema, type, wr FROM pragma_table_list(?1)");
    if (!list || !bindText(list.get(), 1, name))
        return false;
    int found = 0;
    int rc;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW) {
        if (textOf(list.get(), 0) != u"main" || textOf(list.get(), 1) != u"table" ||
            sqlite3_column_int(list.get(), 2) != 0)
            return false;
        ++found;
    }
    // A step that fails midway must not pass for an answer, and no row at all means no such table.
    return rc == SQLITE_DONE && found == 1;
}

// A name of the row id that no column shadows; empty when all three are taken.
QByteArray freeRowidName(sqlite3* db, const QString& name) {
    // table_xinfo also lists generated columns, which table_info leaves out and which can shadow a
    // row id name too.
    const StmtHandle info = TryPrepare(db, "SELECT name FROM pragma_table_xinfo(?1, 'main')");
    if (!info || !bindText(info.get(), 1, name))
        return QByteArray();
    QStringList columns;
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW)
        columns.append(textOf(info.get(), 0));
    if (rc != SQLITE_DONE || columns.isEmpty())
        return QByteArray();
    // A table with a column named rowid gets _rowid_.
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        bool taken = false;
        for (const QString& column : columns)
            taken = taken || SameText(column, QString::fromLatin1(candidate));
        if (!taken)
            return QByteArray(candidate);
    }
    return QByteArray();
}

} // namespace

StmtHandle TryPrepare(sqlite3* db, const QByteArray& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        return StmtHandle();
    }
    return StmtHandle(raw);
}

QByteArray QuotedName(const QString& name) {
    // An inner quote is doubled, so a"b becomes "a""b".
    QByteArray quoted = name.toUtf8();
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

std::optional<RowidTable> FindRowidTable(sqlite3* db, const QString& name) {
    if (!db || !isOrdinaryMainTable(db, name))
        return std::nullopt;
    const QByteArray rowid = freeRowidName(db, name);
    if (rowid.isEmpty())
        return std::nullopt;
    // Naming main keeps a temporary table created later from taking the name over.
    return RowidTable{"\"main\"." + QuotedName(name), rowid};
}

} // namespace tv::store
