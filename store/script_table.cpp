/*
 * Reads fs_scripts directly through the engine, without Query, so that each value keeps the
 * storage class it has in the file. ScanScriptTable turns a request into one SELECT, steps through
 * it and passes each row to the visitor in a single reused StoredRow. The row count and the search
 * for additional columns run small statements of their own. All three get their handle from
 * ScriptTableAccess, which opens the connection first, and report the engine's failures as
 * EngineError.
 */
#include "store/script_table.h"

#include "store/rowid_table.h"

#include <cstring>
#include <sqlite3.h>

namespace tv::store {

struct ScriptTableAccess {
    static sqlite3* open(Connection& connection) {
        connection.open();
        return connection.handle();
    }
};

namespace {

// borrow: the bytes of text or a blob stay the engine's, valid until the next step.
StoredValue readStored(sqlite3_stmt* stmt, int col, bool borrow) {
    StoredValue v;
    // The class is asked before the value is read, since reading a value as another type can
    // convert it and leave its reported type undefined. A null goes to the default branch and
    // leaves v as constructed.
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        v.cls = StoredValue::Class::Integer;
        v.integer = sqlite3_column_int64(stmt, col);
        break;
    case SQLITE_FLOAT:
        v.cls = StoredValue::Class::Real;
        v.real = sqlite3_column_double(stmt, col);
        break;
    case SQLITE_TEXT: {
        v.cls = StoredValue::Class::Text;
        // The text is fetched before its size, so that the size counts the bytes of the UTF-8 form
        // just returned.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        const int size = sqlite3_column_bytes(stmt, col);
        v.bytes = borrow ? QByteArray::fromRawData(text ? text : "", size)
                         : QByteArray(text ? text : "", size);
        break;
    }
    case SQLITE_BLOB: {
        v.cls = StoredValue::Class::Blob;
        // The engine returns a null pointer for a blob of no length; the fallback keeps the bytes
        // empty rather than null.
        const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        const int size = sqlite3_column_bytes(stmt, col);
        v.bytes = borrow ? QByteArray::fromRawData(blob ? blob : "", size)
                         : QByteArray(blob ? blob : "", size);
        break;
    }
    default:
        break;
    }
    return v;
}

// typeof() as a value: the class alone.
StoredValue classOf(sqlite3_stmt* stmt, int col) {
    StoredValue v;
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    // The word null matches none of these, so v then stays as constructed. No content is filled in
    // for the others either, so only cls means anything here.
    for (auto cls : {StoredValue::Class::Integer, StoredValue::Class::Real,
                     StoredValue::Class::Text, StoredValue::Class::Blob})
        if (name && StorageClassName(cls) == QLatin1StringView(name))
            v.cls = cls;
    return v;
}

// Columns Id and FsScriptClass give "id, typeof(fs_script), its_lib = 1". The request must name at
// least one column, because the last item brings its own comma. That item stays last:
// ScanScriptTable finds it at the index equal to the number of requested columns.
QByteArray selectList(const ScanRequest& request) {
    QByteArray sql;
    for (ScriptColumn column : request.columns) {
        if (!sql.isEmpty())
            sql += ", ";
        if (column == ScriptColumn::FsScriptClass)
            sql += "typeof(fs_script)";
        else
            sql += ScriptColumnName(column).toLatin1();
    }
    // The library lookup's own condition, evaluated by the engine as the lookup does.
    sql += ", its_lib = 1";
    return sql;
}

} // namespace

// Values of different classes are never equal, so integer 1 differs from real 1.0.
bool StoredValue::operator==(const StoredValue& other) const {
    if (cls != other.cls)
        return false;
    switch (cls) {
    case Class::Integer:
        return integer == other.integer;
    case Class::Real:
        // Compares the bits and not the numbers, so 0.0 and -0.0 count as different.
        return std::memcmp(&real, &other.real, sizeof real) == 0;
    case Class::Text:
    case Class::Blob:
        return bytes == other.bytes;
    case Class::Null:
        break;
    }
    return true;
}

FieldValue StoredValue::asField() const {
    switch (cls) {
    case Class::Integer:
        return integer;
    case Class::Real:
        return real;
    case Class::Text:
    case Class::Blob:
        // The decoded string is a copy of its own, so it stays valid after the visit even when the
        // bytes were borrowed. A blob is decoded as UTF-8 just like text.
        return QString::fromUtf8(bytes);
    case Class::Null:
        break;
    }
    return std::monostate();
}

// These words must stay the ones typeof() returns, since classOf finds the class by comparing
// them.
QString StorageClassName(StoredValue::Class cls) {
    switch (cls) {
    case StoredValue::Class::Integer:
        return QStringLiteral("integer");
    case StoredValue::Class::Real:
        return QStringLiteral("real");
    case StoredValue::Class::Text:
        return QStringLiteral("text");
    case StoredValue::Class::Blob:
        return QStringLiteral("blob");
    case StoredValue::Class::Null:
        break;
    }
    return QStringLiteral("null");
}

QString ScriptColumnName(ScriptColumn column) {
    switch (column) {
    case ScriptColumn::Id:
        return QStringLiteral("id");
    case ScriptColumn::Npp:
        return QStringLiteral("npp");
    case ScriptColumn::Mnemocode:
        return QStringLiteral("mnemocode");
    case ScriptColumn::MnemocodeLc:
        return QStringLiteral("mnemocode_lc");
    case ScriptColumn::ItsLib:
        return QStringLiteral("its_lib");
    // Both script columns share the one name; selectList wraps it in typeof() itself when only the
    // class is wanted.
    case ScriptColumn::FsScript:
    case ScriptColumn::FsScriptClass:
        break;
    }
    return QStringLiteral("fs_script");
}

void ScanScriptTable(Connection& connection, const ScanRequest& request,
                     const std::function<void(const StoredRow&)>& visit) {
    sqlite3* db = ScriptTableAccess::open(connection);
    QByteArray sql = "SELECT " + selectList(request) + " FROM fs_scripts";
    if (request.librariesOnly)
        sql += " WHERE its_lib = 1";
    // Without this the rows come in whatever order the engine picks.
    if (request.byId)
        sql += " ORDER BY id";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw EngineError(db);
    const StmtHandle stmt(raw);
    const int count = int(request.columns.size());
    // One row serves the whole scan and is refilled at each step, so a visitor must copy what it
    // keeps. For fs_script a plain copy of the QByteArray still points into the engine's memory,
    // which the next step may reuse; only a deep copy lasts.
    StoredRow row;
    row.values.resize(request.columns.size());
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        for (int col = 0; col < count; ++col) {
            const ScriptColumn column = request.columns[std::size_t(col)];
            // A script is only looked at while its row is visited: no copy of it is made.
            row.values[std::size_t(col)] =
                column == ScriptColumn::FsScriptClass
                    ? classOf(raw, col)
                    : readStored(raw, col, column == ScriptColumn::FsScript);
        }
        // A null its_lib makes the comparison null, which reads as 0, and a stored 2 is not equal
        // to 1; neither row counts as a library.
        row.library = sqlite3_column_int(raw, count) != 0;
        visit(row);
    }
    // Rows before the failing step have already been visited, so a visitor may hold a partial
    // result when this raises.
    if (rc != SQLITE_DONE)
        throw EngineError(db);
}

qint64 CountScriptRows(Connection& connection) {
    sqlite3* db = ScriptTableAccess::open(connection);
    const StmtHandle count = TryPrepare(db, "SELECT count(*) FROM fs_scripts");
    // count(*) yields one row even for an empty table, so anything else is a failure.
    if (!count || sqlite3_step(count.get()) != SQLITE_ROW)
        throw EngineError(db);
    return sqlite3_column_int64(count.get(), 0);
}

QStringList OtherScriptColumns(Connection& connection) {
    sqlite3* db = ScriptTableAccess::open(connection);
    const StmtHandle info = TryPrepare(db, "SELECT name FROM pragma_table_info('fs_scripts')");
    if (!info)
        throw EngineError(db);
    // The same six names that ScriptColumnName gives; a column added there belongs here too, or it
    // would be reported as an additional one.
    static const QStringList known = {"npp", "mnemocode", "its_lib",
                                      "id",  "fs_script", "mnemocode_lc"};
    QStringList others;
    int rc;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        const QString name =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0)),
                              sqlite3_column_bytes(info.get(), 0));
        // Columns ID, npp and Note give only Note, with the spelling of the table kept.
        if (!known.contains(name, Qt::CaseInsensitive))
            others.append(name);
    }
    if (rc != SQLITE_DONE)
        throw EngineError(db);
    return others;
}

} // namespace tv::store
