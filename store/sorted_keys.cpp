#include "store/sorted_keys.h"

#include "store/scan_cache.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace tv::store {
namespace {

struct IntKey {
    qint64 value;
    qint64 rowid;
};
struct RealKey {
    double value;
    qint64 rowid;
};
// Text or blob bytes, kept in one buffer for all rows of their class.
struct BytesKey {
    std::size_t offset;
    qint64 rowid;
    std::size_t size;
};

// The column's values by storage class, since the classes sort in this order and never mix
// (but integers and reals, merged by value at the end).
struct Classes {
    std::vector<qint64> nulls;
    std::vector<IntKey> ints;
    std::vector<RealKey> reals;
    std::vector<BytesKey> texts, blobs;
    std::vector<char> textBytes, blobBytes;
};

void addBytes(std::vector<BytesKey>& keys, std::vector<char>& bytes, const void* data, int size,
              qint64 rowid) {
    const std::size_t offset = bytes.size();
    if (size > 0)
        bytes.insert(bytes.end(), static_cast<const char*>(data),
                     static_cast<const char*>(data) + size);
    keys.push_back({offset, rowid, std::size_t(size > 0 ? size : 0)});
}

// BINARY: memcmp over the shorter length, then the shorter first; then the row id.
void sortBytes(std::vector<BytesKey>& keys, const std::vector<char>& bytes) {
    const char* base = bytes.data();
    std::sort(keys.begin(), keys.end(), [base](const BytesKey& a, const BytesKey& b) {
        const int c = std::memcmp(base + a.offset, base + b.offset, std::min(a.size, b.size));
        if (c != 0)
            return c < 0;
        if (a.size != b.size)
            return a.size < b.size;
        return a.rowid < b.rowid;
    });
}

// The engine's comparison of an integer with a real, exact whatever their size.
int compareIntReal(qint64 i, double r) {
    // As the engine does where no wider floating type helps: beyond the range of a 64-bit
    // integer the real decides alone; within it, the integer parts first, then the fraction.
    if (r < -9223372036854775808.0)
        return 1;
    if (r >= 9223372036854775808.0)
        return -1;
    const qint64 y = qint64(r);
    if (i < y)
        return -1;
    if (i > y)
        return 1;
    const double s = double(i);
    if (s < r)
        return -1;
    if (s > r)
        return 1;
    return 0;
}

} // namespace

bool SortsAsStoredBytes(sqlite3* db, const QString& table, const QByteArray& column) {
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(db, "main", table.toUtf8().constData(), column.constData(),
                                      nullptr, &collation, nullptr, nullptr,
                                      nullptr) != SQLITE_OK ||
        !collation || sqlite3_stricmp(collation, "BINARY") != 0)
        return false;
    const StmtHandle encoding = TryPrepare(db, "PRAGMA encoding");
    return encoding && sqlite3_step(encoding.get()) == SQLITE_ROW &&
           qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(encoding.get(), 0)),
                   "UTF-8") == 0;
}

std::optional<std::vector<qint64>> SortedRowids(sqlite3* db, const RowidTable& table,
                                                const QByteArray& column,
                                                const QByteArray& filter) {
    const NarrowScanCache cache(db);
    QByteArray sql = "SELECT " + column + ", " + table.rowid + " FROM " + table.table;
    if (!filter.isEmpty())
        sql += " WHERE (" + filter + ")";
    const StmtHandle pass = TryPrepare(db, sql);
    if (!pass)
        return std::nullopt;
    sqlite3_stmt* stmt = pass.get();
    Classes c;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(stmt, 1);
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            c.ints.push_back({sqlite3_column_int64(stmt, 0), rowid});
            break;
        case SQLITE_FLOAT:
            c.reals.push_back({sqlite3_column_double(stmt, 0), rowid});
            break;
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            addBytes(c.texts, c.textBytes, text, sqlite3_column_bytes(stmt, 0), rowid);
            break;
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(stmt, 0);
            addBytes(c.blobs, c.blobBytes, blob, sqlite3_column_bytes(stmt, 0), rowid);
            break;
        }
        default:
            c.nulls.push_back(rowid);
        }
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;

    // The pass may have walked an index rather than the table, so no class is taken to come
    // in row id order.
    std::sort(c.nulls.begin(), c.nulls.end());
    std::sort(c.ints.begin(), c.ints.end(), [](const IntKey& a, const IntKey& b) {
        return a.value < b.value || (a.value == b.value && a.rowid < b.rowid);
    });
    std::sort(c.reals.begin(), c.reals.end(), [](const RealKey& a, const RealKey& b) {
        return a.value < b.value || (a.value == b.value && a.rowid < b.rowid);
    });
    sortBytes(c.texts, c.textBytes);
    sortBytes(c.blobs, c.blobBytes);

    std::vector<qint64> rowids;
    rowids.reserve(c.nulls.size() + c.ints.size() + c.reals.size() + c.texts.size() +
                   c.blobs.size());
    rowids.insert(rowids.end(), c.nulls.begin(), c.nulls.end());
    auto i = c.ints.cbegin();
    auto r = c.reals.cbegin();
    while (i != c.ints.cend() || r != c.reals.cend()) {
        bool intFirst = r == c.reals.cend();
        if (i != c.ints.cend() && r != c.reals.cend()) {
            const int order = compareIntReal(i->value, r->value);
            intFirst = order < 0 || (order == 0 && i->rowid < r->rowid);
        }
        rowids.push_back(intFirst ? (i++)->rowid : (r++)->rowid);
    }
    for (const BytesKey& key : c.texts)
        rowids.push_back(key.rowid);
    for (const BytesKey& key : c.blobs)
        rowids.push_back(key.rowid);
    return rowids;
}

} // namespace tv::store
