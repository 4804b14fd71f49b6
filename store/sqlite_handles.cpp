#include "store/sqlite_handles.h"

namespace tv::store {

Error EngineError(sqlite3* db) {
    return Error(QStringLiteral("[FireDAC][Phys][SQLite] ERROR: ") +
                 QString::fromUtf8(sqlite3_errmsg(db)));
}

Error EngineError(int resultCode) {
    return Error(QStringLiteral("[FireDAC][Phys][SQLite] ERROR: ") +
                 QString::fromUtf8(sqlite3_errstr(resultCode)));
}

} // namespace tv::store
