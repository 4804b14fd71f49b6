#include "store/connection.h"

#include "core/folders.h"

#include <sqlite3.h>

namespace tv::store {
namespace {

// Few texts recur (the list and the lookups), so a short list searched in order will do.
constexpr std::size_t CacheSize = 16;

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EngineError(db);
}

// The journal mode the file is in. Reading it takes the first (shared) lock on the file.
QByteArray journalMode(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &raw, nullptr) != SQLITE_OK)
        throw EngineError(db);
    const StmtHandle stmt(raw);
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw EngineError(db);
    if (rc == SQLITE_DONE)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0)));
}

} // namespace

Connection::~Connection() {
    close();
}

void Connection::open() {
    closeIfReplaced();
    if (db_)
        return;
    if (beforeConnect_)
        beforeConnect_(*this);
    const QByteArray path = params_.valueOf(u"Database").toUtf8();
    // A relative path would open (or create) a store in whatever the current directory is.
    if (!IsAbsolutePath(QString::fromUtf8(path)))
        throw EngineError(SQLITE_CANTOPEN);
    // Looked at before the open: a file put in place meanwhile shows as a change at the next
    // look, which then connects anew.
    FileIdentity file = IdentityOf(path);
    sqlite3* raw = nullptr;
    // The program makes its calls on the connection one at a time, so the engine need not lock
    // it around each of them.
    const int flags =
        SQLITE_OPEN_NOMUTEX |
        (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    const int rc = sqlite3_open_v2(path.constData(), &raw, flags, nullptr);
    DbHandle db(raw); // closes the handle again on every failure below
    if (rc != SQLITE_OK)
        throw EngineError(db.get());
    if (!file.exists)
        file = IdentityOf(path); // the open created it
    // The program never writes a row, so closing must not write either: a WAL file's committed
    // frames stay where they are instead of being checkpointed into the store.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
    applySettings(db.get());
    if (reading_)
        exec(db.get(), "BEGIN");
    db_ = std::move(db);
    path_ = path;
    file_ = file;
}

void Connection::closeIfReplaced() {
    if (db_ && openQueries_ == 0 && !reading_ && IdentityOf(path_) != file_)
        close();
}

void Connection::applySettings(sqlite3* db) {
    if (readOnly_) {
        // A reader keeps the engine's own locking and the file's journal mode: exclusive locking
        // would hold the file for good, and a journal mode change writes it.
        exec(db, "PRAGMA cache_size = 10000");
        return;
    }
    // Exclusive before anything reads the file, so a WAL store's index lives in memory and its
    // -shm file is never written.
    exec(db, "PRAGMA locking_mode = EXCLUSIVE");
    exec(db, "PRAGMA cache_size = 10000");
    exec(db, "PRAGMA synchronous = OFF");
    // Leaving WAL would rewrite the file's header and needs sole access: such a file stays WAL.
    if (journalMode(db).compare("wal", Qt::CaseInsensitive) != 0)
        exec(db, "PRAGMA journal_mode = DELETE");
    exec(db, "PRAGMA foreign_keys = ON");
    // The busy timeout stays 0: a lock held elsewhere fails a statement at once.
}

void Connection::close() {
    cache_.clear();
    db_.reset();
    reading_ = false; // the transaction ended with the handle
}

void Connection::beginReading() {
    if (reading_)
        return;
    closeIfReplaced();
    if (db_)
        exec(db_.get(), "BEGIN");
    reading_ = true;
}

void Connection::endReading() {
    const bool open = reading_ && inTransaction();
    reading_ = false;
    if (open && sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Connection::reading() const {
    return reading_ && (!db_ || inTransaction());
}

bool Connection::inTransaction() const {
    return db_ && !sqlite3_get_autocommit(db_.get());
}

StmtHandle Connection::acquire(const QByteArray& sql) {
    open();
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first == sql) {
            StmtHandle stmt = std::move(it->second);
            cache_.erase(it);
            return stmt;
        }
    }
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.constData(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
        throw EngineError(db_.get());
    return StmtHandle(raw);
}

void Connection::release(const QByteArray& sql, StmtHandle stmt) {
    if (!stmt || !db_ || sqlite3_db_handle(stmt.get()) != db_.get())
        return; // finalized here: it belongs to no open connection
    sqlite3_reset(stmt.get());
    sqlite3_clear_bindings(stmt.get());
    if (cache_.size() >= CacheSize)
        cache_.erase(cache_.begin());
    cache_.emplace_back(sql, std::move(stmt));
}

} // namespace tv::store
