#pragma once

// What the engine itself needs for the work the store does, measured with the raw C API on the
// same file and settings: the floors that the store's times are compared with.

#include "bench/bench_store.h"

#include <QByteArray>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

namespace bench {

using Clock = std::chrono::steady_clock;

// Wall-clock and processor seconds. On a machine shared with other work the wall clock also
// counts the waits for a processor; the processor time does not.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

struct Mark {
    Clock::time_point wall;
    double cpu;
};

inline double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline Mark Now() {
    return {Clock::now(), CpuSeconds()};
}

inline Timing Since(const Mark& from) {
    return {std::chrono::duration<double>(Clock::now() - from.wall).count(),
            CpuSeconds() - from.cpu};
}

// Values read are summed here so that no read can be optimised away.
inline std::size_t Sink = 0;

inline void ReadColumns(sqlite3_stmt* stmt) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
            Sink += std::size_t(sqlite3_column_int64(stmt, c));
        else if (sqlite3_column_text16(stmt, c))
            Sink += std::size_t(sqlite3_column_bytes16(stmt, c));
    }
}

// Connects, prepares sql and steps it up to `rows` rows (all when negative), reading every
// column of each; the seconds from before connecting to the last row read. With the store's
// settings, or with the engine's defaults (as a plain client runs it).
inline Timing RawRows(const QString& path, const char* sql, int rows, bool defaults = false) {
    const Mark t0 = Now();
    sqlite3* db = nullptr;
    if (defaults)
        Check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), db,
              "raw open");
    else
        db = RawConnect(path);
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db, sql);
    int rc = SQLITE_ROW;
    for (int row = 0; (rows < 0 || row < rows) && (rc = sqlite3_step(stmt)) == SQLITE_ROW; ++row)
        ReadColumns(stmt);
    Check(rc, db, sql);
    const Timing t = Since(t0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return t;
}

inline const char* const PartStatement =
    "select\r\n  *\r\nfrom\r\n  fs_scripts\r\norder \r\n  by npp\r\n\r\n";
inline const char* const PartStatementLimit50 =
    "select\r\n  *\r\nfrom\r\n  fs_scripts\r\norder \r\n  by npp\r\n\r\nLIMIT 50";
inline const char* const KeysSort = "SELECT rowid FROM fs_scripts ORDER BY npp, rowid";
inline const char* const NppScan = "SELECT npp, rowid FROM fs_scripts";
inline const char* const LibraryKeyScan =
    "SELECT mnemocode_lc, rowid FROM fs_scripts WHERE its_lib = 1";

// A copy of the key columns with an index on each order the store needs: what a store that
// kept its own index would have paid once.
inline Timing IndexOnKeyCopy(const QString& path) {
    const Mark t0 = Now();
    sqlite3* db = RawConnect(path);
    Check(sqlite3_exec(db,
                       "CREATE TEMP TABLE k AS SELECT rowid AS r, npp, its_lib, mnemocode_lc FROM "
                       "fs_scripts; CREATE INDEX temp.k_npp ON k (npp, r); CREATE INDEX "
                       "temp.k_key ON k (mnemocode_lc, its_lib)",
                       nullptr, nullptr, nullptr),
          db, "index on a copy");
    const Timing t = Since(t0);
    sqlite3_close(db);
    return t;
}

// One sequential read of the whole file in 1 MiB blocks.
inline Timing SequentialRead(const QString& path) {
    const Mark t0 = Now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray block(1 << 20, Qt::Uninitialized);
    qint64 n;
    while ((n = file.read(block.data(), block.size())) > 0)
        Sink += std::size_t(block[0]) + std::size_t(n);
    return Since(t0);
}

} // namespace bench
