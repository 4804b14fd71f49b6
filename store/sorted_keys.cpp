#include "store/sorted_keys.h"

#include "store/scan_cache.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace tv::store {
namespace {

struct NullKey {
    qint64 rowid;
    quint32 pass;
};
struct IntKey {
    qint64 value;
    qint64 rowid;
    quint32 pass;
};
struct RealKey {
    double value;
    qint64 rowid;
    quint32 pass;
};
// Text or blob bytes, kept in one buffer for all rows of their class.
struct BytesKey {
    std::size_t offset;
    qint64 rowid;
    quint32 size;
    quint32 pass;
};

// The column's values by storage class, since the classes sort in this order and never mix
// (but integers and reals, merged by value at the end).
struct Classes {
    std::vector<NullKey> nulls;
    std::vector<IntKey> ints;
    std::vector<RealKey> reals;
    std::vector<BytesKey> texts, blobs;
    std::vector<char> textBytes, blobBytes;
};

void addBytes(std::vector<BytesKey>& keys, std::vector<char>& bytes, const void* data, int size,
              qint64 rowid, quint32 pass) {
    const std::size_t offset = bytes.size();
    if (size > 0)
        bytes.insert(bytes.end(), static_cast<const char*>(data),
                     static_cast<const char*>(data) + size);
    keys.push_back({offset, rowid, quint32(size > 0 ? size : 0), pass});
}

// The sorted order, appended: the row ids, and the places in the pass where asked for.
class Order {
public:
    Order(std::size_t rows, bool withPass) : withPass_(withPass) {
        keys_.rowids.reserve(rows);
        if (withPass_)
            keys_.passRows.reserve(rows);
    }
    template <typename Key> void add(const Key& key) {
        keys_.rowids.push_back(key.rowid);
        if (withPass_)
            keys_.passRows.push_back(key.pass);
    }
    SortedKeys take() { return std::move(keys_); }

private:
    bool withPass_;
    SortedKeys keys_;
};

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

std::optional<SortedKeys> SortedRowids(sqlite3* db, const RowidTable& table,
                                       const QByteArray& column, const QByteArray& filter,
                                       const QByteArray& extraColumns,
                                       const std::function<bool(sqlite3_stmt*)>& onRow) {
    const NarrowScanCache cache(db);
    QByteArray sql = "SELECT " + column + ", " + table.rowid;
    if (!extraColumns.isEmpty())
        sql += ", " + extraColumns;
    sql += " FROM " + table.table;
    if (!filter.isEmpty())
        sql += " WHERE (" + filter + ")";
    const StmtHandle scan = TryPrepare(db, sql);
    if (!scan)
        return std::nullopt;
    sqlite3_stmt* stmt = scan.get();
    Classes c;
    quint32 pass = 0;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const qint64 rowid = sqlite3_column_int64(stmt, 1);
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            c.ints.push_back({sqlite3_column_int64(stmt, 0), rowid, pass});
            break;
        case SQLITE_FLOAT:
            c.reals.push_back({sqlite3_column_double(stmt, 0), rowid, pass});
            break;
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            addBytes(c.texts, c.textBytes, text, sqlite3_column_bytes(stmt, 0), rowid, pass);
            break;
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_column_blob(stmt, 0);
            addBytes(c.blobs, c.blobBytes, blob, sqlite3_column_bytes(stmt, 0), rowid, pass);
            break;
        }
        default:
            c.nulls.push_back({rowid, pass});
        }
        if (onRow && !onRow(stmt))
            return std::nullopt;
        ++pass;
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;

    // The pass may have walked an index rather than the table, so no class is taken to come
    // in row id order.
    std::sort(c.nulls.begin(), c.nulls.end(),
              [](const NullKey& a, const NullKey& b) { return a.rowid < b.rowid; });
    std::sort(c.ints.begin(), c.ints.end(), [](const IntKey& a, const IntKey& b) {
        return a.value < b.value || (a.value == b.value && a.rowid < b.rowid);
    });
    std::sort(c.reals.begin(), c.reals.end(), [](const RealKey& a, const RealKey& b) {
        return a.value < b.value || (a.value == b.value && a.rowid < b.rowid);
    });
    sortBytes(c.texts, c.textBytes);
    sortBytes(c.blobs, c.blobBytes);

    Order order(c.nulls.size() + c.ints.size() + c.reals.size() + c.texts.size() + c.blobs.size(),
                bool(onRow));
    for (const NullKey& key : c.nulls)
        order.add(key);
    auto i = c.ints.cbegin();
    auto r = c.reals.cbegin();
    while (i != c.ints.cend() || r != c.reals.cend()) {
        bool intFirst = r == c.reals.cend();
        if (i != c.ints.cend() && r != c.reals.cend()) {
            const int cmp = compareIntReal(i->value, r->value);
            intFirst = cmp < 0 || (cmp == 0 && i->rowid < r->rowid);
        }
        if (intFirst)
            order.add(*i++);
        else
            order.add(*r++);
    }
    for (const BytesKey& key : c.texts)
        order.add(key);
    for (const BytesKey& key : c.blobs)
        order.add(key);
    return order.take();
}

} // namespace tv::store
