#pragma once

// Owning handles over the SQLite C API and the error text of the engine. The engine's types
// are only named here: their header is included by the store's sources alone, so nothing
// above the store can reach the engine.

#include "core/error.h"

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tv::store {

// close_v2 lets a statement that outlives its connection still be finalized safely.
struct DbCloser {
    void operator()(sqlite3* db) const noexcept;
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const noexcept;
};

using DbHandle = std::unique_ptr<sqlite3, DbCloser>;
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// The error of db's last failed call: "[FireDAC][Phys][SQLite] ERROR: " + sqlite3_errmsg.
// A null db (no memory for a handle) gives the engine's "out of memory".
Error EngineError(sqlite3* db);
// The same for a result code without a handle: the engine's text for the code.
Error EngineError(int resultCode);

} // namespace tv::store
