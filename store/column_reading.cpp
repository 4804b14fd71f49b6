#include "store/column_reading.h"

#include "store/sqlite_handles.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tv::store {
namespace {

// Whether text holds a unit from U+FFFD up: where the bytes it was decoded from were not
// well-formed UTF-8, it does (each bad sequence became U+FFFD).
bool holdsFffdUp(QStringView text) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i two = _mm_set1_epi16(2);
    const __m128i ones = _mm_set1_epi16(-1);
    __m128i found = _mm_setzero_si128();
    for (; n - i >= 8; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        found = _mm_or_si128(found, _mm_cmpeq_epi16(_mm_adds_epu16(units, two), ones));
    }
    if (_mm_movemask_epi8(found) != 0)
        return true;
#endif
    for (; i < n; ++i) {
        if (p[i] >= 0xFFFD)
            return true;
    }
    return false;
}

QString textOf(sqlite3_stmt* stmt, int col, bool utf8Store) {
    if (utf8Store) {
        // Well-formed UTF-8 decodes in the program as the engine decodes it (but for U+FFFE and
        // U+FFFF, which the engine turns into U+FFFD), and faster; anything else the engine
        // decodes, its own way.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        if (!bytes)
            return QString();
        QString text = QString::fromUtf8(bytes, sqlite3_column_bytes(stmt, col));
        if (!holdsFffdUp(text))
            return text;
    }
    const auto* units = static_cast<const char16_t*>(sqlite3_column_text16(stmt, col));
    const int bytes = sqlite3_column_bytes16(stmt, col);
    return units ? QString::fromUtf16(units, bytes / 2) : QString();
}

FieldValue byStorageClass(sqlite3_stmt* stmt, int col, bool utf8Store) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, col));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, col);
    default:
        return textOf(stmt, col, utf8Store);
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

// Whether a field of this kind keeps its value as text, whatever the storage class.
bool readsAsText(FieldKind kind) {
    return !IsIntegerKind(kind) && !IsFloatKind(kind) && kind != FieldKind::Boolean &&
           kind != FieldKind::Variant;
}

FieldValue ReadValue(sqlite3_stmt* stmt, int col, FieldKind kind, bool utf8Store) {
    if (sqlite3_column_type(stmt, col) == SQLITE_NULL)
        return std::monostate();
    if (readsAsText(kind))
        return textOf(stmt, col, utf8Store);
    if (IsIntegerKind(kind))
        return qint64(sqlite3_column_int64(stmt, col));
    if (IsFloatKind(kind))
        return sqlite3_column_double(stmt, col);
    return byStorageClass(stmt, col, utf8Store); // Boolean and Variant
}

bool StoresUtf8(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA encoding", -1, &raw, nullptr) != SQLITE_OK)
        return false;
    const StmtHandle encoding(raw);
    return sqlite3_step(raw) == SQLITE_ROW &&
           qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(raw, 0)), "UTF-8") == 0;
}

} // namespace tv::store
