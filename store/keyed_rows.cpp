#include "store/keyed_rows.h"

#include "core/strings.h"
#include "store/column_reading.h"
#include "store/query.h"
#include "store/scan_cache.h"
#include "store/sorted_keys.h"

#include <algorithm>
#include <iterator>
#include <sqlite3.h>

namespace tv::store {
namespace {

// Raises the statement's error after resetting it, so it can run again.
[[noreturn]] void fail(sqlite3_stmt* stmt) {
    const Error error = EngineError(sqlite3_db_handle(stmt));
    sqlite3_reset(stmt);
    throw error;
}

// What read gives of the row of this id, stepped to by stmt (a statement by row id); a
// default value for a row that is gone. Raises the engine's error.
template <typename Read> auto readById(sqlite3_stmt* stmt, qint64 rowid, Read read) {
    sqlite3_bind_int64(stmt, 1, rowid);
    const int rc = sqlite3_step(stmt);
    decltype(read(stmt)) value{};
    if (rc == SQLITE_ROW)
        value = read(stmt);
    else if (rc != SQLITE_DONE)
        fail(stmt);
    sqlite3_reset(stmt);
    return value;
}

} // namespace

std::unique_ptr<KeyedRows> KeyedRows::Start(const KeyedOrder& order, sqlite3_stmt* list,
                                            const std::vector<FieldDef>& fields,
                                            const std::vector<int>& columns) {
    std::unique_ptr<KeyedRows> rows(new KeyedRows);
    if (!list || !rows->prepare(order, list, fields, columns))
        return nullptr;
    // Where the sort fails, the list statement is left to fail or not on its own.
    if (!rows->order_) {
        rows->sorted_ = SortedRowids(rows->db_, *rows->table_, rows->orderColumn_, rows->filter_);
        if (!rows->sorted_)
            return nullptr;
        return rows;
    }
    // The engine's sort runs at the first step, which reads every row once: its pages need not
    // fill the connection's cache, and its sorter, which takes its size from the cache as it
    // starts, spills to temporary files beyond the scan's.
    int rc;
    {
        const NarrowScanCache cache(rows->db_);
        rc = sqlite3_step(rows->order_.get());
    }
    if (rc == SQLITE_ROW)
        rows->first_ = sqlite3_column_int64(rows->order_.get(), 0);
    else if (rc == SQLITE_DONE)
        rows->done_ = true;
    else
        return nullptr;
    return rows;
}

bool KeyedRows::prepare(const KeyedOrder& order, sqlite3_stmt* list,
                        const std::vector<FieldDef>& fields, const std::vector<int>& columns) {
    db_ = sqlite3_db_handle(list);
    const std::optional<RowidTable> table = FindRowidTable(db_, order.table);
    if (!table || fields.size() != columns.size())
        return false;
    // A result column of the list read by id must be a column of that very table.
    const auto columnOf = [&](int col) {
        const char* schema = sqlite3_column_database_name(list, col);
        const char* tableName = sqlite3_column_table_name(list, col);
        const char* origin = sqlite3_column_origin_name(list, col);
        if (!schema || !tableName || !origin || qstrcmp(schema, "main") != 0 ||
            !SameText(QString::fromUtf8(tableName), order.table))
            return QByteArray();
        return QuotedName(QString::fromUtf8(origin));
    };
    const QByteArray byId = " FROM " + table->table + " WHERE " + table->rowid + " = ?1";

    QByteArray orderColumn;
    QByteArray orderOrigin; // as the table names it
    for (int col = 0; col < sqlite3_column_count(list) && orderColumn.isEmpty(); ++col) {
        if (SameText(ColumnNameOf(list, col), order.orderColumn)) {
            orderColumn = columnOf(col);
            orderOrigin = sqlite3_column_origin_name(list, col);
        }
    }
    if (orderColumn.isEmpty())
        return false;

    QByteArray rowColumns;
    int read = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QByteArray column = columnOf(columns[i]);
        if (column.isEmpty())
            return false;
        kinds_.push_back(fields[i].kind);
        if (std::any_of(order.deferredFields.begin(), order.deferredFields.end(),
                        [&](const QString& name) { return SameText(name, fields[i].fieldName); })) {
            Deferred deferred;
            deferred.field = int(i);
            deferred.kind = fields[i].kind;
            deferred.stmt = TryPrepare(db_, "SELECT " + column + byId);
            if (!deferred.stmt)
                return false;
            deferred_.push_back(std::move(deferred));
            rowColumn_.push_back(-1);
        } else {
            rowColumns += (read > 0 ? ", " : "") + column;
            rowColumn_.push_back(read++);
        }
    }
    if (read == 0)
        return false;
    table_ = table;
    orderColumn_ = orderColumn;
    utf8Store_ = StoresUtf8(db_);
    filter_ = order.filter.toUtf8();
    QByteArray from = " FROM " + table->table;
    if (!filter_.isEmpty())
        from += " WHERE (" + filter_ + ")";
    // The order column keeps its own collation here as in the list statement; the row id
    // settles the ties that the list statement leaves to the engine. Under walkAll a unary plus,
    // which keeps the column's collation and values, lets no index give the order: the engine
    // sorts what one scan reads, where rows looked up one by one through an index would bring
    // every page of the table into the connection's cache.
    const QByteArray orderBy =
        " ORDER BY " + QByteArray(order.walkAll ? "+" : "") + orderColumn + ", " + table->rowid;
    if (order.walkAll) {
        order_ = TryPrepare(db_, "SELECT " + table->rowid + ", " + rowColumns + from + orderBy);
        fieldsInOrder_ = true;
        return bool(order_);
    }
    row_ = TryPrepare(db_, "SELECT " + rowColumns + byId);
    if (!row_)
        return false;
    if (SortsAsStoredBytes(db_, order.table, orderOrigin))
        return true;
    order_ = TryPrepare(db_, "SELECT " + table->rowid + from + orderBy);
    return bool(order_);
}

std::optional<qint64> KeyedRows::nextRowid() {
    if (sorted_) {
        if (at_ < sorted_->size())
            return (*sorted_)[at_++];
        return std::nullopt;
    }
    if (first_) {
        const std::optional<qint64> rowid = first_;
        first_.reset();
        return rowid;
    }
    if (done_)
        return std::nullopt;
    const int rc = sqlite3_step(order_.get());
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(order_.get(), 0);
    done_ = true; // stepping again would start the sort over
    if (rc != SQLITE_DONE)
        fail(order_.get());
    return std::nullopt;
}

std::optional<qint64> KeyedRows::next(std::vector<FieldValue>& values) {
    if (fieldsInOrder_) {
        const std::optional<qint64> rowid = nextRowid();
        if (rowid)
            readFields(order_.get(), 1, values);
        return rowid;
    }
    while (const std::optional<qint64> rowid = nextRowid()) {
        sqlite3_stmt* row = row_.get();
        sqlite3_bind_int64(row, 1, *rowid);
        const int rc = sqlite3_step(row);
        if (rc == SQLITE_DONE) {
            // Gone since the sort: nobody can delete it under the store's lock, but if so,
            // the row is not there to be listed.
            sqlite3_reset(row);
            continue;
        }
        if (rc != SQLITE_ROW)
            fail(row);
        readFields(row, 0, values);
        sqlite3_reset(row);
        return rowid;
    }
    return std::nullopt;
}

void KeyedRows::readFields(sqlite3_stmt* stmt, int first, std::vector<FieldValue>& values) const {
    std::vector<FieldValue> read;
    read.reserve(kinds_.size());
    for (std::size_t i = 0; i < kinds_.size(); ++i)
        read.push_back(rowColumn_[i] < 0 ? FieldValue()
                                         : ReadValue(stmt, first + rowColumn_[i], kinds_[i]));
    values.insert(values.end(), std::make_move_iterator(read.begin()),
                  std::make_move_iterator(read.end()));
}

bool KeyedRows::isDeferred(int field) const {
    return field >= 0 && std::size_t(field) < rowColumn_.size() &&
           rowColumn_[std::size_t(field)] < 0;
}

KeyedRows::Deferred* KeyedRows::deferredField(int field) {
    const auto deferred = std::find_if(deferred_.begin(), deferred_.end(),
                                       [field](const Deferred& d) { return d.field == field; });
    return deferred == deferred_.end() ? nullptr : &*deferred;
}

const FieldValue& KeyedRows::deferredValue(qint64 rowid, int field) {
    static const FieldValue none;
    Deferred* deferred = deferredField(field);
    if (!deferred)
        return none;
    if (deferred->rowid == rowid)
        return deferred->value;
    // The kept value goes before the next one is read: one long script at a time.
    deferred->rowid.reset();
    deferred->value = FieldValue();
    deferred->value = readById(deferred->stmt.get(), rowid, [&](sqlite3_stmt* stmt) {
        return ReadValue(stmt, 0, deferred->kind, utf8Store_);
    });
    deferred->rowid = rowid;
    return deferred->value;
}

} // namespace tv::store
