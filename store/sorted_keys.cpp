#include "store/sorted_keys.h"

#include "store/column_reading.h"
#include "store/scan_cache.h"

#include <algorithm>
#include <cstring>
#include <limits>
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
    quint32 size;
};

// The integer keys. While every value and row id fits in 32 bits, as in any store a person
// numbers by hand, a key is one 64-bit word whose unsigned order is the order of (value, row
// id), and the sorted words become the row ids where they lie: eight bytes a row in all.
class IntKeys {
public:
    void add(qint64 value, qint64 rowid) {
        if (wide_.empty() && fits(value) && fits(rowid)) {
            packed_.push_back(qint64((biased(value) << 32) | biased(rowid)));
            return;
        }
        if (!packed_.empty())
            widen();
        wide_.push_back({value, rowid});
    }
    bool empty() const { return packed_.empty() && wide_.empty(); }
    bool packed() const { return wide_.empty(); }
    std::size_t size() const { return packed_.size() + wide_.size(); }

    void sort() {
        std::sort(packed_.begin(), packed_.end(),
                  [](qint64 a, qint64 b) { return quint64(a) < quint64(b); });
        std::sort(wide_.begin(), wide_.end(), [](const IntKey& a, const IntKey& b) {
            return a.value < b.value || (a.value == b.value && a.rowid < b.rowid);
        });
    }
    IntKey operator[](std::size_t i) const { return packed() ? unpacked(packed_[i]) : wide_[i]; }
    // The row ids in the sorted order, in the words' own vector.
    std::vector<qint64> takeRowids() {
        for (qint64& word : packed_)
            word = unbiased(quint64(word));
        return std::move(packed_);
    }

private:
    static bool fits(qint64 n) {
        return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
    }
    // A 32-bit value whose unsigned order is the signed order of n.
    static quint64 biased(qint64 n) { return quint64(quint32(qint32(n)) ^ 0x80000000u); }
    static qint64 unbiased(quint64 low) { return qint32(quint32(low) ^ 0x80000000u); }
    static IntKey unpacked(qint64 word) {
        return {unbiased(quint64(word) >> 32), unbiased(quint64(word))};
    }

    void widen() {
        wide_.reserve(packed_.size() + 1);
        for (const qint64 word : packed_)
            wide_.push_back(unpacked(word));
        packed_ = std::vector<qint64>();
    }

    std::vector<qint64> packed_;
    std::vector<IntKey> wide_;
};

// The column's values by storage class, since the classes sort in this order and never mix
// (but integers and reals, merged by value at the end).
struct Classes {
    std::vector<qint64> nulls; // row ids
    IntKeys ints;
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
    keys.push_back({offset, rowid, quint32(size > 0 ? size : 0)});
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

// Every class in its turn, integers and reals merged by value.
std::vector<qint64> merged(Classes& c) {
    std::vector<qint64> order;
    order.reserve(c.nulls.size() + c.ints.size() + c.reals.size() + c.texts.size() +
                  c.blobs.size());
    order.insert(order.end(), c.nulls.begin(), c.nulls.end());
    std::size_t i = 0, r = 0;
    while (i < c.ints.size() || r < c.reals.size()) {
        bool intFirst = r == c.reals.size();
        if (i < c.ints.size() && r < c.reals.size()) {
            const IntKey key = c.ints[i];
            const int cmp = compareIntReal(key.value, c.reals[r].value);
            intFirst = cmp < 0 || (cmp == 0 && key.rowid < c.reals[r].rowid);
        }
        order.push_back(intFirst ? c.ints[i++].rowid : c.reals[r++].rowid);
    }
    for (const BytesKey& key : c.texts)
        order.push_back(key.rowid);
    for (const BytesKey& key : c.blobs)
        order.push_back(key.rowid);
    return order;
}

} // namespace

bool SortsAsStoredBytes(sqlite3* db, const QString& table, const QByteArray& column) {
    const char* collation = nullptr;
    if (sqlite3_table_column_metadata(db, "main", table.toUtf8().constData(), column.constData(),
                                      nullptr, &collation, nullptr, nullptr,
                                      nullptr) != SQLITE_OK ||
        !collation || sqlite3_stricmp(collation, "BINARY") != 0)
        return false;
    return StoresUtf8(db);
}

std::optional<std::vector<qint64>> SortedRowids(sqlite3* db, const RowidTable& table,
                                                const QByteArray& column,
                                                const QByteArray& filter) {
    QByteArray sql = "SELECT " + column + ", " + table.rowid + " FROM " + table.table;
    if (!filter.isEmpty())
        sql += " WHERE (" + filter + ")";
    const StmtHandle scan = TryPrepare(db, sql);
    if (!scan)
        return std::nullopt;
    sqlite3_stmt* stmt = scan.get();
    Classes c;
    {
        const NarrowScanCache cache(db);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(stmt, 1);
            switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_INTEGER:
                c.ints.add(sqlite3_column_int64(stmt, 0), rowid);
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
    }

    // The pass may have walked an index rather than the table, so no class is taken to come
    // in row id order.
    std::sort(c.nulls.begin(), c.nulls.end());
    c.ints.sort();
    std::sort(c.reals.begin(), c.reals.end(), [](const RealKey& a, const RealKey& b) {
        return a.value < b.value || (a.value == b.value && a.rowid < b.rowid);
    });
    sortBytes(c.texts, c.textBytes);
    sortBytes(c.blobs, c.blobBytes);
    if (!c.ints.packed() || !c.reals.empty() || !c.texts.empty() || !c.blobs.empty())
        return merged(c);
    // Integers alone, or behind NULLs: no second vector of the rows.
    std::vector<qint64> order = c.ints.takeRowids();
    order.insert(order.begin(), c.nulls.begin(), c.nulls.end());
    return order;
}

} // namespace tv::store
