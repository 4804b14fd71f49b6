#include "store/library_index.h"

#include "core/strings.h"
#include "store/column_reading.h"
#include "store/scan_cache.h"
#include "store/single_value.h"
#include "store/sorted_keys.h"

#include <sqlite3.h>

namespace tv::store {
namespace {

const QString Table = QStringLiteral("fs_scripts");

// The engine's affinity rule for a declared type, as far as telling TEXT goes: a type that
// names INT anywhere is an integer, else one that names CHAR, CLOB or TEXT is text. Letters
// are compared in ASCII only, as the engine does.
bool hasTextAffinity(const char* declared) {
    QByteArray upper(declared ? declared : "");
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    if (upper.contains("INT"))
        return false;
    return upper.contains("CHAR") || upper.contains("CLOB") || upper.contains("TEXT");
}

// "mnemocode_lc = ?" with a bound text is true exactly for the stored texts with the same bytes
// when the column compares by BINARY and converts nothing to a number (TEXT affinity), and the
// store keeps its text as UTF-8, the form the map holds and the key is converted to.
bool keysCompareAsBytes(sqlite3* db) {
    const char* declared = nullptr;
    if (sqlite3_table_column_metadata(db, "main", "fs_scripts", "mnemocode_lc", &declared, nullptr,
                                      nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    return hasTextAffinity(declared) && SortsAsStoredBytes(db, Table, "mnemocode_lc");
}

} // namespace

void LibraryIndex::clear() {
    state_ = State::Unread;
    table_.reset();
    rows_.clear();
    rows_.squeeze();
    script_.reset();
    id_.reset();
}

void LibraryIndex::build(sqlite3* db) {
    state_ = State::Unusable;
    table_ = FindRowidTable(db, Table);
    if (!table_ || !keysCompareAsBytes(db))
        return;
    // The columns are named as the lookup statement names them, so they mean the same.
    const StmtHandle pass =
        TryPrepare(db, "SELECT mnemocode_lc, " + table_->rowid + " FROM " + table_->table +
                           " WHERE its_lib = 1 ORDER BY " + table_->rowid);
    script_ = TryPrepare(db, "SELECT fs_script FROM " + table_->table + " WHERE " + table_->rowid +
                                 " = ?1");
    id_ = TryPrepare(db, "SELECT id FROM " + table_->table + " WHERE " + table_->rowid + " = ?1");
    if (!pass || !script_)
        return;
    const NarrowScanCache cache(db);
    int rc;
    while ((rc = sqlite3_step(pass.get())) == SQLITE_ROW) {
        // A BLOB or NULL never equals a bound text.
        if (sqlite3_column_type(pass.get(), 0) != SQLITE_TEXT)
            continue;
        const QByteArray key(reinterpret_cast<const char*>(sqlite3_column_text(pass.get(), 0)),
                             sqlite3_column_bytes(pass.get(), 0));
        if (!rows_.contains(key))
            rows_.insert(key, sqlite3_column_int64(pass.get(), 1));
    }
    if (rc != SQLITE_DONE) {
        rows_.clear();
        return;
    }
    state_ = State::Ready;
}

std::optional<LibraryScript> LibraryIndex::find(Connection& connection, const QString& ScrMnemo) {
    const QString key = LibraryKey(ScrMnemo);
    // The engine converts a key of unpaired surrogates its own way: only the statement knows.
    if (key.isEmpty() || !QStringView(key).isValidUtf16())
        return std::nullopt;
    // Connecting is the statement's to do, with its own messages.
    if (!connection.connected())
        return std::nullopt;
    if (state_ == State::Unread)
        build(connection.handle());
    if (state_ != State::Ready)
        return std::nullopt;
    LibraryScript hit;
    const auto row = rows_.constFind(key.toUtf8());
    if (row == rows_.cend())
        return hit;
    std::optional<QString> text = readScript(row.value());
    if (!text)
        return std::nullopt;
    hit.found = true;
    hit.text = *std::move(text);
    hit.id = readId(row.value()).value_or(0);
    return hit;
}

// The value as the lookup's default field gives it: the column's kind, its text when not null.
std::optional<QString> LibraryIndex::readScript(qint64 rowid) {
    sqlite3_stmt* stmt = script_.get();
    std::optional<QString> text;
    if (sqlite3_bind_int64(stmt, 1, rowid) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const FieldKind kind = KindOfColumn(stmt, 0).kind;
        text = Trim(DisplayText(kind, ReadValue(stmt, 0, kind)));
    }
    sqlite3_reset(stmt);
    return text;
}

std::optional<qint64> LibraryIndex::readId(qint64 rowid) {
    sqlite3_stmt* stmt = id_.get();
    if (!stmt)
        return std::nullopt;
    std::optional<qint64> id;
    if (sqlite3_bind_int64(stmt, 1, rowid) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW &&
        sqlite3_column_type(stmt, 0) == SQLITE_INTEGER)
        id = sqlite3_column_int64(stmt, 0);
    sqlite3_reset(stmt);
    return id;
}

} // namespace tv::store
