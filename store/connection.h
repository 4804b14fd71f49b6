#pragma once

// The connection to the script store: one SQLite database file, opened on first use.

#include "core/line_list.h"
#include "store/file_identity.h"
#include "store/sqlite_handles.h"

#include <QByteArray>
#include <functional>
#include <utility>
#include <vector>

namespace tv::store {

// A connection configured by name=value parameter lines (DriverID, Database). It connects by
// itself when a query on it opens, and stays connected until it is destroyed or closed.
class Connection {
public:
    using BeforeConnect = std::function<void(Connection& Sender)>;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // The parameter lines; Database names the file (UTF-8 path, never a URI).
    LineList& params() { return params_; }
    const LineList& params() const { return params_; }

    // Runs before every attempt to connect, so it may set Database.
    void setBeforeConnect(BeforeConnect handler) { beforeConnect_ = std::move(handler); }

    bool connected() const { return db_ != nullptr; }

    // Read-only: the file is opened for reading and never created, with the engine's own
    // locking (no exclusive mode, the journal mode left as found), so that another program
    // can hold the same file meanwhile. Takes effect at the next connect.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool readOnly() const { return readOnly_; }

    // Connects when closed: before-connect, open read-write (creating a missing file), then
    // the pragmas locking_mode, cache_size, synchronous, journal_mode and foreign_keys; or, when
    // read-only, open for reading and set cache_size alone. On any failure raises the engine's
    // error and stays closed, so the next call tries anew.
    //
    // While a query is open or a read transaction is, the connection keeps the file it opened,
    // whatever now stands at its path. Once idle, it connects anew when the path names another
    // file (a store built and renamed over the old one) or none: the next visit of the list
    // reads the store that is there now.
    void open();
    // Finalizes the cached statements and closes the file. Queries must be closed first.
    void close();

    // A read transaction, begun now or, when closed, as the connection opens: from its first
    // read until endReading() or close() the engine holds its shared lock, so everything read
    // comes from one state of the file, even on a read-only connection that shares the file
    // with writers. Raises the engine's error.
    void beginReading();
    // Ends the read transaction, if one is open; nothing was written, so nothing can fail.
    void endReading();
    // Whether the read transaction is open: asked for, and not ended by the engine itself (it
    // rolls a transaction back on some errors, and the keys read in it are then stale).
    bool reading() const;

private:
    // The statement cache, for the queries on this connection alone.
    friend class Query;
    // The keys of the library rows are read on the open handle itself.
    friend class LibraryIndex;
    // The command line's straight reads of the table, on the open handle too.
    friend struct ScriptTableAccess;
    // A pass over every script sizes the handle's page cache for itself.
    friend class ScriptRowReader;
    sqlite3* handle() const { return db_.get(); }
    // Whether the open handle is inside a transaction (the engine may have ended one itself).
    bool inTransaction() const;
    // A prepared statement for the text: from the cache when one is idle there, otherwise
    // prepared now. Raises the engine's error. Connects first when closed.
    StmtHandle acquire(const QByteArray& sql);
    // Gives a statement back to the cache, reset and with its bindings cleared.
    void release(const QByteArray& sql, StmtHandle stmt);

    void applySettings(sqlite3* db);
    // Closes an idle connection whose path no longer names the file it opened.
    void closeIfReplaced();

    LineList params_;
    BeforeConnect beforeConnect_;
    bool readOnly_ = false;
    bool reading_ = false;
    int openQueries_ = 0; // the queries on it that are open, counted by Query
    QByteArray path_;     // the path the handle opened
    FileIdentity file_;   // what the path named then
    // Statements are declared after the handle so they are finalized before it closes.
    DbHandle db_;
    std::vector<std::pair<QByteArray, StmtHandle>> cache_;
};

} // namespace tv::store
