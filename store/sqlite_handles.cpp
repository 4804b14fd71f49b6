/*
 * Closes connections and finalizes statements for the owning handles, and turns the engine's
 * message, for a connection or a bare result code, into an Error with one common prefix.
 */
#include "store/sqlite_handles.h"

#include <sqlite3.h>

namespace tv::store {

void DbCloser::operator()(sqlite3* db) const noexcept {
    sqlite3_close_v2(db);
}

void StmtFinalizer::operator()(sqlite3_stmt* stmt) const noexcept {
    sqlite3_finalize(stmt);
}

Error EngineError(sqlite3* db) {
    return Error(QStringLiteral("[FireDAC][Phys][SQLite] ERROR: ") +
                 QString::fromUtf8(sqlite3_errmsg(db)));
}

Error EngineError(int resultCode) {
    return Error(QStringLiteral("[FireDAC][Phys][SQLite] ERROR: ") +
                 QString::fromUtf8(sqlite3_errstr(resultCode)));
}

} // namespace tv::store
