#include "store/column_reading.h"

namespace tv::store {
namespace {

QString textOf(sqlite3_stmt* stmt, int col) {
    const auto* units = static_cast<const char16_t*>(sqlite3_column_text16(stmt, col));
    const int bytes = sqlite3_column_bytes16(stmt, col);
    return units ? QString::fromUtf16(units, bytes / 2) : QString();
}

FieldValue byStorageClass(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, col));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, col);
    default:
        return textOf(stmt, col);
    }
}

} // namespace

QString ColumnNameOf(sqlite3_stmt* stmt, int col) {
    const auto* units = static_cast<const char16_t*>(sqlite3_column_name16(stmt, col));
    return units ? QString::fromUtf16(units) : QString();
}

ColumnKind KindOfColumn(sqlite3_stmt* stmt, int col) {
    const char* decl = sqlite3_column_decltype(stmt, col);
    const QString declared = decl ? QString::fromUtf8(decl) : QString();
    int autoInc = 0;
    const char* table = sqlite3_column_table_name(stmt, col);
    const char* origin = sqlite3_column_origin_name(stmt, col);
    if (table && origin && IsIntegerKind(KindOfDeclaredType(declared, false).kind)) {
        sqlite3_table_column_metadata(sqlite3_db_handle(stmt),
                                      sqlite3_column_database_name(stmt, col), table, origin,
                                      nullptr, nullptr, nullptr, nullptr, &autoInc);
    }
    return KindOfDeclaredType(declared, autoInc != 0);
}

FieldValue ReadValue(sqlite3_stmt* stmt, int col, FieldKind kind) {
    if (sqlite3_column_type(stmt, col) == SQLITE_NULL)
        return std::monostate();
    if (IsIntegerKind(kind))
        return qint64(sqlite3_column_int64(stmt, col));
    if (IsFloatKind(kind))
        return sqlite3_column_double(stmt, col);
    if (kind == FieldKind::Boolean || kind == FieldKind::Variant)
        return byStorageClass(stmt, col);
    return textOf(stmt, col);
}

} // namespace tv::store
