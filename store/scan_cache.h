#pragma once

// A pass that reads every row once gains nothing from a large page cache: each page is read
// once and never again, yet a cache that may grow keeps them all, and a sorter the pass feeds
// holds as many bytes in memory before it spills to temporary files. While one lives, the
// connection keeps a small cache; the connection's own size comes back after it.

#include "store/sqlite_handles.h"

namespace tv::store {

class NarrowScanCache {
public:
    // Shrinks db's page cache to the scan's size, where it is larger. Never raises: a setting
    // the engine refuses leaves the cache as it was.
    explicit NarrowScanCache(sqlite3* db);
    ~NarrowScanCache();
    NarrowScanCache(const NarrowScanCache&) = delete;
    NarrowScanCache& operator=(const NarrowScanCache&) = delete;

private:
    sqlite3* db_;
    long long restore_ = 0; // the size to set again, 0 for nothing to set
};

} // namespace tv::store
