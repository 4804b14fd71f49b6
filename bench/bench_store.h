#pragma once

// Store files for the benchmarks, and the raw SQLite side they are measured against.

#include "tests/test_data.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace bench {

// Ends the benchmark with the engine's message when rc is an error.
inline void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

// A new store file at path with the standard table and rows 0 .. n - 1 as row(i) gives them.
inline void BuildStore(const QString& path, int n, const tvtest::RowSource& row) {
    QFile::remove(path);
    const QString error = tvtest::InsertScriptRows(path, n, row, true);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "build %s: %s\n", qPrintable(path), qPrintable(error));
        std::exit(2);
    }
}

// A raw connection with the store's own settings.
// (npp, rowid) of every row in one narrow scan, in the table's order.
inline std::vector<std::pair<sqlite3_int64, sqlite3_int64>> KeyPairs(sqlite3* db) {
    sqlite3_stmt* keys = nullptr;
    Check(sqlite3_prepare_v2(db, "select npp, rowid from fs_scripts", -1, &keys, nullptr), db,
          "keys");
    std::vector<std::pair<sqlite3_int64, sqlite3_int64>> pairs;
    while (sqlite3_step(keys) == SQLITE_ROW)
        pairs.emplace_back(sqlite3_column_int64(keys, 0), sqlite3_column_int64(keys, 1));
    sqlite3_finalize(keys);
    return pairs;
}

inline sqlite3* RawConnect(const QString& path) {
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(path.toUtf8().constData(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          db, "raw open");
    Check(sqlite3_exec(db,
                       "PRAGMA cache_size = 10000; PRAGMA locking_mode = EXCLUSIVE; "
                       "PRAGMA synchronous = OFF; PRAGMA journal_mode = DELETE; "
                       "PRAGMA foreign_keys = ON",
                       nullptr, nullptr, nullptr),
          db, "raw pragmas");
    return db;
}

} // namespace bench
