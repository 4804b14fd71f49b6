#include "store/keyed_rows.h"

#include "core/strings.h"
#include "store/column_reading.h"
#include "store/query.h"
#include "store/sorted_keys.h"

#include <algorithm>
#include <cstring>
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

} // namespace

std::unique_ptr<KeyedRows> KeyedRows::Start(const KeyedOrder& order, sqlite3_stmt* list,
                                            const std::vector<FieldDef>& fields,
                                            const std::vector<int>& columns) {
    std::unique_ptr<KeyedRows> rows(new KeyedRows);
    if (!list || !rows->prepare(order, list, fields, columns))
        return nullptr;
    // Where the sort fails, the list statement is left to fail or not on its own.
    if (!rows->order_) {
        KeyedRows* const r = rows.get();
        if (order.walkAll)
            r->sorted_ =
                SortedRowids(r->db_, *r->table_, r->orderColumn_, r->filter_, r->rowColumns_,
                             [r](sqlite3_stmt* pass) { return r->keepRecord(pass); });
        else
            r->sorted_ = SortedRowids(r->db_, *r->table_, r->orderColumn_, r->filter_);
        if (!r->sorted_)
            return nullptr;
        return rows;
    }
    // The engine's sort runs at the first step.
    const int rc = sqlite3_step(rows->order_.get());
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
    row_ = TryPrepare(db_, "SELECT " + rowColumns + byId);
    if (!row_)
        return false;
    rowColumns_ = rowColumns;
    table_ = table;
    orderColumn_ = orderColumn;
    filter_ = order.filter.toUtf8();
    if (SortsAsStoredBytes(db_, order.table, orderOrigin))
        return true;
    // The order column keeps its own collation here as in the list statement; the row id
    // settles the ties that the list statement leaves to the engine.
    QByteArray sql = "SELECT " + table->rowid + " FROM " + table->table;
    if (!filter_.isEmpty())
        sql += " WHERE (" + filter_ + ")";
    order_ = TryPrepare(db_, sql + " ORDER BY " + orderColumn + ", " + table->rowid);
    return bool(order_);
}

std::optional<qint64> KeyedRows::nextRowid() {
    if (sorted_) {
        if (at_ < sorted_->rowids.size())
            return sorted_->rowids[at_++];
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
    if (sorted_ && !sorted_->passRows.empty()) {
        const std::optional<qint64> rowid = nextRowid();
        if (rowid)
            readRecord(sorted_->passRows[at_ - 1], values);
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
        std::vector<FieldValue> read;
        read.reserve(kinds_.size());
        for (std::size_t i = 0; i < kinds_.size(); ++i)
            read.push_back(rowColumn_[i] < 0 ? FieldValue()
                                             : ReadValue(row, rowColumn_[i], kinds_[i]));
        sqlite3_reset(row);
        values.insert(values.end(), std::make_move_iterator(read.begin()),
                      std::make_move_iterator(read.end()));
        return rowid;
    }
    return std::nullopt;
}

// A record holds each value as a tag (0 null, 1 integer, 2 real, 3 text) and its bytes: 8 for a
// number, the length and the UTF-16 code units for a text.
bool KeyedRows::keepRecord(sqlite3_stmt* pass) {
    recordStart_.push_back(records_.size());
    int col = 2;
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (rowColumn_[i] < 0)
            continue;
        const FieldValue value = ReadValue(pass, col++, kinds_[i]);
        const char tag = char(value.index());
        records_.append(tag);
        if (const qint64* n = std::get_if<qint64>(&value))
            records_.append(reinterpret_cast<const char*>(n), sizeof *n);
        else if (const double* d = std::get_if<double>(&value))
            records_.append(reinterpret_cast<const char*>(d), sizeof *d);
        else if (const QString* text = std::get_if<QString>(&value)) {
            const quint32 size = quint32(text->size());
            records_.append(reinterpret_cast<const char*>(&size), sizeof size);
            records_.append(reinterpret_cast<const char*>(text->utf16()), qsizetype(size) * 2);
        }
    }
    return true;
}

void KeyedRows::readRecord(std::size_t passRow, std::vector<FieldValue>& values) const {
    const char* at = records_.constData() + recordStart_[passRow];
    const auto take = [&at](void* out, std::size_t bytes) {
        std::memcpy(out, at, bytes);
        at += bytes;
    };
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
        if (rowColumn_[i] < 0) {
            values.emplace_back();
            continue;
        }
        const char tag = *at++;
        if (tag == 1) {
            qint64 n;
            take(&n, sizeof n);
            values.emplace_back(n);
        } else if (tag == 2) {
            double d;
            take(&d, sizeof d);
            values.emplace_back(d);
        } else if (tag == 3) {
            quint32 size;
            take(&size, sizeof size);
            QString text(qsizetype(size), Qt::Uninitialized);
            take(text.data(), std::size_t(size) * 2);
            values.emplace_back(std::move(text));
        } else
            values.emplace_back();
    }
}

bool KeyedRows::isDeferred(int field) const {
    return field >= 0 && std::size_t(field) < rowColumn_.size() &&
           rowColumn_[std::size_t(field)] < 0;
}

const FieldValue& KeyedRows::deferredValue(qint64 rowid, int field) {
    static const FieldValue none;
    for (Deferred& deferred : deferred_) {
        if (deferred.field != field)
            continue;
        if (deferred.rowid == rowid)
            return deferred.value;
        // The kept value goes before the next one is read: one long script at a time.
        deferred.rowid.reset();
        deferred.value = FieldValue();
        sqlite3_stmt* stmt = deferred.stmt.get();
        sqlite3_bind_int64(stmt, 1, rowid);
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            deferred.value = ReadValue(stmt, 0, deferred.kind);
        else if (rc != SQLITE_DONE)
            fail(stmt);
        sqlite3_reset(stmt);
        deferred.rowid = rowid;
        return deferred.value;
    }
    return none;
}

} // namespace tv::store
