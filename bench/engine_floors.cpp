/*
 * Runs the engine's side of the comparisons through the raw C API. Each measurement opens its own
 * connection inside the timed part and finalizes and closes it after the clock has stopped. What
 * is read is added to Sink, so the reading cannot be optimised away. Errors passed to Check end
 * the process.
 */
#include "bench/engine_floors.h"

#include <QByteArray>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace bench {

// Row and done count as success because RawRows also passes the result of its last step here.
void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

// The caller owns the connection and must close it. Exclusive locking keeps the file locks it
// takes until then. The cache size is positive, so it counts pages, not KiB.
sqlite3* RawConnect(const QString& path) {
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

std::vector<std::pair<sqlite3_int64, sqlite3_int64>> KeyPairs(sqlite3* db) {
    sqlite3_stmt* keys = nullptr;
    Check(sqlite3_prepare_v2(db, NppScan, -1, &keys, nullptr), db, "keys");
    std::vector<std::pair<sqlite3_int64, sqlite3_int64>> pairs;
    while (sqlite3_step(keys) == SQLITE_ROW)
        pairs.emplace_back(sqlite3_column_int64(keys, 0), sqlite3_column_int64(keys, 1));
    sqlite3_finalize(keys);
    return pairs;
}

void ReadColumns(sqlite3_stmt* stmt) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        // Null columns add nothing. The text16 call comes first because it may convert the value;
        // bytes16 then gives the size in that form, 6 for "abc".
        if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
            Sink += std::size_t(sqlite3_column_int64(stmt, c));
        else if (sqlite3_column_text16(stmt, c))
            Sink += std::size_t(sqlite3_column_bytes16(stmt, c));
    }
}

Sample RawRows(const QString& path, const char* sql, int rows, bool defaults) {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    const Sample t = Time([&] {
        if (defaults)
            Check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
                  db, "raw open");
        else
            db = RawConnect(path);
        Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
        int rc = SQLITE_ROW;
        // The count is tested before stepping, so a limit of 50 never asks for a 51st row. The
        // loop may thus end with rc still at row, or at done when the rows run out.
        for (int row = 0; (rows < 0 || row < rows) && (rc = sqlite3_step(stmt)) == SQLITE_ROW;
             ++row)
            ReadColumns(stmt);
        Check(rc, db, sql);
    });
    // The statement goes first: sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return t;
}

Sample KeysThenRows(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* row = nullptr;
    const Sample t = Time([&] {
        db = RawConnect(path);
        const auto pairs = KeyPairs(db);
        Check(sqlite3_prepare_v2(db, "select * from fs_scripts where rowid = ?", -1, &row, nullptr),
              db, "row by id");
        // Takes the first 50 pairs in scan order, so no sort is part of this floor.
        for (std::size_t i = 0; i < pairs.size() && i < 50; ++i) {
            sqlite3_bind_int64(row, 1, pairs[i].second);
            if (sqlite3_step(row) == SQLITE_ROW)
                ReadColumns(row);
            // A statement must be reset before it can be bound again for the next id.
            sqlite3_reset(row);
        }
    });
    sqlite3_finalize(row);
    sqlite3_close(db);
    return t;
}

Sample IndexOnKeyCopy(const QString& path) {
    sqlite3* db = nullptr;
    const Sample t = Time([&] {
        db = RawConnect(path);
        // Table and indexes are temporary, so the store's file is not changed and they vanish with
        // the connection.
        Check(sqlite3_exec(db,
                           "CREATE TEMP TABLE k AS SELECT rowid AS r, npp, its_lib, mnemocode_lc "
                           "FROM fs_scripts; CREATE INDEX temp.k_npp ON k (npp, r); CREATE INDEX "
                           "temp.k_key ON k (mnemocode_lc, its_lib)",
                           nullptr, nullptr, nullptr),
              db, "index on a copy");
    });
    sqlite3_close(db);
    return t;
}

Sample SequentialRead(const QString& path) {
    return Time([&] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        QByteArray block(1 << 20, Qt::Uninitialized);
        qint64 n;
        // A file of 2.5 MiB adds three blocks. Only the first byte is touched here, as read() has
        // already copied the rest.
        while ((n = file.read(block.data(), block.size())) > 0)
            Sink += std::size_t(block[0]) + std::size_t(n);
    });
}

} // namespace bench
