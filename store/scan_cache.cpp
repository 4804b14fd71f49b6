#include "store/scan_cache.h"

#include <QByteArray>
#include <sqlite3.h>

namespace tv::store {
namespace {

// A pass holds only its cursor's path down the tree, a few pages; 256 KiB leaves room to spare
// yet is an eighth of the engine's default of 2,000 KiB. A sorter started under it takes the
// engine's least size of its own (250 pages) instead.
constexpr long long ScanCacheSize = -256;

// The cache's size in the PRAGMA's terms (pages when positive, KiB when negative); 0 unknown.
long long cacheSize(sqlite3* db) {
    const StmtHandle stmt = [&] {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &raw, nullptr);
        return StmtHandle(raw);
    }();
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int64(stmt.get(), 0);
}

// Bytes the size stands for, for telling which of two sizes is larger.
long long cacheBytes(sqlite3* db, long long size) {
    if (size < 0)
        return -size * 1024;
    const StmtHandle stmt = [&] {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &raw, nullptr);
        return StmtHandle(raw);
    }();
    const long long page =
        stmt && sqlite3_step(stmt.get()) == SQLITE_ROW ? sqlite3_column_int64(stmt.get(), 0) : 4096;
    return size * page;
}

bool setCacheSize(sqlite3* db, long long size) {
    const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(size);
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

NarrowScanCache::NarrowScanCache(sqlite3* db) : db_(db) {
    const long long size = db_ ? cacheSize(db_) : 0;
    if (size == 0 || cacheBytes(db_, size) <= cacheBytes(db_, ScanCacheSize))
        return;
    // Shrinking also lets go of the pages the cache holds beyond the new size.
    if (setCacheSize(db_, ScanCacheSize))
        restore_ = size;
}

NarrowScanCache::~NarrowScanCache() {
    if (restore_ != 0)
        setCacheSize(db_, restore_);
}

} // namespace tv::store
