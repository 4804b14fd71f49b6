#pragma once

// The rows of a list statement "select * from <table> [where <filter>] order by <column>" read
// without sorting whole rows: only (column, row id) is sorted, by the program where it can
// compare the column as the engine does, each row is read by its id when the list needs it,
// and long fields are read only for the row that asks for them.

#include "store/field_value.h"
#include "store/rowid_table.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace tv::store {

struct FieldDef;

// What a list statement's text means, told by whoever wrote it: all columns of `table`, of the
// rows that meet `filter` (all rows when empty; a condition without parameters), sorted by
// `orderColumn` and nothing else. deferredFields are read only when asked for.
// walkAll: the reader walks every row once, in order, so the engine sorts the fields read with
// every row together with the keys and hands them out in order, rather than each row read by
// its id: its sorter, started under the scan's small cache (NarrowScanCache), holds about a
// megabyte and spills the rest to temporary files, so memory does not grow with the rows.
struct KeyedOrder {
    QString table;
    QString orderColumn;
    QStringList deferredFields;
    QString filter;
    bool walkAll = false;
};

class KeyedRows {
public:
    // Rows in the order the list statement gives them, rows of equal order value in row id
    // order. `list` is the prepared list statement, never stepped; `columns` gives each field's
    // result column in it. The keys are sorted by the program where the order column compares
    // text by BINARY in a UTF-8 store, else by the engine with the column's own collation.
    // Null when these rows cannot be shown to be that statement's: the table is not an
    // ordinary table with row ids, a field or the order column does not come straight from
    // it, or the engine fails, also while sorting. The list statement then runs as it is.
    static std::unique_ptr<KeyedRows> Start(const KeyedOrder& order, sqlite3_stmt* list,
                                            const std::vector<FieldDef>& fields,
                                            const std::vector<int>& columns);

    // Reads the next row: appends one value per field, null for the deferred ones, and
    // returns its row id; nullopt after the last row. Raises the engine's error.
    std::optional<qint64> next(std::vector<FieldValue>& values);

    bool isDeferred(int field) const;
    // Whether the program sorted the keys (else the engine did, always under walkAll).
    bool sortedInProgram() const { return sorted_.has_value(); }
    // A deferred field's value in the row of this id. The last row read is kept, so the same
    // row asked again reads nothing. Raises the engine's error.
    const FieldValue& deferredValue(qint64 rowid, int field);

private:
    struct Deferred {
        int field = -1;
        FieldKind kind = FieldKind::Variant;
        StmtHandle stmt;
        std::optional<qint64> rowid; // whose value is kept
        FieldValue value;
    };

    KeyedRows() = default;
    // The deferred field's statement and kept value; null for a field not deferred.
    Deferred* deferredField(int field);
    bool prepare(const KeyedOrder& order, sqlite3_stmt* list, const std::vector<FieldDef>& fields,
                 const std::vector<int>& columns);
    std::optional<qint64> nextRowid();
    // The fields read with every row, from result column `first` of stmt on.
    void readFields(sqlite3_stmt* stmt, int first, std::vector<FieldValue>& values) const;

    sqlite3* db_ = nullptr;
    std::optional<RowidTable> table_;
    QByteArray orderColumn_; // quoted
    QByteArray filter_;
    std::optional<std::vector<qint64>> sorted_; // row ids sorted by the program
    std::size_t at_ = 0;                        // the next of sorted_ to read
    // Else row ids by (order column, row id), stepped as rows are needed; under walkAll with the
    // fields read with every row after the row id.
    StmtHandle order_;
    bool fieldsInOrder_ = false;
    StmtHandle row_;             // the fields read with every row, by row id
    std::vector<int> rowColumn_; // each field's column in row_, -1 for a deferred one
    std::vector<FieldKind> kinds_;
    std::vector<Deferred> deferred_;
    bool utf8Store_ = false;      // the deferred texts are decoded by the program
    std::optional<qint64> first_; // stepped by Start, not yet read
    bool done_ = false;           // the sort has yielded its last row id
};

} // namespace tv::store
