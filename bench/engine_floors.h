#pragma once

// What the engine itself needs for the work the store does, with the raw C API on the same file:
// the floors that the store's figures are set against.

#include "bench/harness.h"

#include <QString>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace bench {

// Ends the benchmark with the engine's message when rc is an error: its figures would lie.
void Check(int rc, sqlite3* db, const char* what);

// A raw connection with the store's own settings.
sqlite3* RawConnect(const QString& path);

// (npp, rowid) of every row in one narrow scan, in the table's order.
std::vector<std::pair<sqlite3_int64, sqlite3_int64>> KeyPairs(sqlite3* db);

// Adds every column of the current row to Sink.
void ReadColumns(sqlite3_stmt* stmt);

// Connects, prepares sql and steps it up to `rows` rows (all when negative), reading every
// column of each; the time from before connecting to the last row read. With the store's
// settings, or with the engine's defaults (as a plain client runs it).
Sample RawRows(const QString& path, const char* sql, int rows, bool defaults = false);

// Connects, one narrow scan of the keys, then the first 50 rows read by their row ids.
Sample KeysThenRows(const QString& path);

// A copy of the key columns with an index on each order the store needs: what a store that
// kept its own index would have paid once.
Sample IndexOnKeyCopy(const QString& path);

// One sequential read of the whole file in 1 MiB blocks.
Sample SequentialRead(const QString& path);

inline const char* const PartStatement =
    "select\r\n  *\r\nfrom\r\n  fs_scripts\r\norder \r\n  by npp\r\n\r\n";
inline const char* const PartStatementLimit50 =
    "select\r\n  *\r\nfrom\r\n  fs_scripts\r\norder \r\n  by npp\r\n\r\nLIMIT 50";
inline const char* const KeysSort = "SELECT rowid FROM fs_scripts ORDER BY npp, rowid";
inline const char* const NppScan = "SELECT npp, rowid FROM fs_scripts";
inline const char* const LibraryKeyScan =
    "SELECT mnemocode_lc, rowid FROM fs_scripts WHERE its_lib = 1";
inline const char* const LookupStatement = "select\r\nfs_script\r\nfrom\r\nfs_scripts\r\nwhere\r\n"
                                           "mnemocode_lc = :mnemocode_lc and its_lib = 1\r\n";

} // namespace bench
