#pragma once

// The library lookup of the uses-section walk answered from one narrow pass over the keys of
// the library rows, instead of one scan of the whole table per reference.

#include "core/mnemo.h"
#include "store/connection.h"
#include "store/rowid_table.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace tv::store {

// The keys (mnemocode_lc) of the rows of fs_scripts that the lookup statement takes for
// library scripts (its_lib = 1, evaluated by the engine as that statement does), each with
// the row id of its first row in row id order. Valid while nothing can change the table: the
// connection's exclusive lock, or a read transaction, guarantees that from its first read on;
// the owner clears the index when that ends.
class LibraryIndex {
public:
    // What FS_LoadFromDB(Q, ScrMnemo, true) finds: the trimmed fs_script of a row with the
    // lower-cased key, read by its row id, or no row, with no statement at all, when no library
    // row has the key; with the row's id column (the value "select id" would read) when it holds
    // an integer, else 0. Reads the keys at the first call after clear(). Nullopt when
    // the index cannot prove the statement's answer, so the statement itself must run: a blank
    // key, a key of unpaired surrogates, a key column that does not compare text byte for byte
    // (a collation other than BINARY, an affinity other than TEXT, a store not in UTF-8), a
    // table without row ids, a connection not yet open, or any failure of the engine.
    std::optional<LibraryScript> find(Connection& connection, const QString& ScrMnemo);

    // Forgets the keys; the next find reads them anew.
    void clear();

    // Whether the keys have been read and answer lookups.
    bool ready() const { return state_ == State::Ready; }

private:
    enum class State { Unread, Ready, Unusable };

    void build(sqlite3* db);
    std::optional<QString> readScript(qint64 rowid);
    std::optional<qint64> readId(qint64 rowid);

    State state_ = State::Unread;
    std::optional<RowidTable> table_;
    QHash<QByteArray, qint64> rows_; // key as the store holds it (UTF-8) -> first row id
    StmtHandle script_;              // reads fs_script by row id
    StmtHandle id_;                  // reads id by row id; null where the table has none
};

} // namespace tv::store
