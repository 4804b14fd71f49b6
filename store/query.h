#pragma once

// A query on the store's connection: statement text as a line list, named parameters, rows
// fetched in batches, fields with their labels, and the dataset events.

#include "core/line_list.h"
#include "store/connection.h"
#include "store/field_kind.h"
#include "store/field_value.h"
#include "store/keyed_rows.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tv::store {

class Query;

// How a field of a query is bound, checked and named in messages. Persistent fields are set up
// in code; a query without them gets one default field per result column while it is open.
// Which of them a view shows, and how wide, is up to the view.
struct FieldDef {
    QString name;      // the field component's own name, e.g. qScrnpp
    QString fieldName; // the column it binds to, compared without regard to letter case
    FieldKind kind = FieldKind::Variant;
    QString displayLabel; // empty: the column name serves

    // The display label, or the column name when there is none.
    QString label() const { return displayLabel.isEmpty() ? fieldName : displayLabel; }
};

// What a data-aware view (the grid's model) hears from a query. Told before the event
// handlers of the same step run.
class QueryObserver {
public:
    virtual ~QueryObserver() = default;
    virtual void queryOpened(Query& query) = 0; // rows of the first batch are there
    virtual void queryClosed(Query& query) = 0; // no rows any more
    virtual void currentRowChanged(Query& query) = 0;
};

// A field of the current row: null, 0 and empty when there is no current row.
class Field {
public:
    Field(const Query& query, int index) : query_(&query), index_(index) {}
    const FieldDef& def() const;
    bool isNull() const;
    // What the list shows for the value. Every kind this store reads gives its text that way:
    // a text or memo field its text as stored, other kinds their display text.
    QString displayText() const;
    // The value as text: the display text, under the name the lookups use.
    QString asString() const { return displayText(); }
    qint64 asInteger() const;

private:
    const Query* query_;
    int index_;
};

class Query : private LineListObserver {
public:
    using Event = std::function<void(Query& DataSet)>;

    // name prefixes the field messages ("qScr: Field 'x' not found").
    Query(QString name, Connection* connection);
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    // Closes without running beforeClose.
    ~Query() override;

    // The statement text. Changing it drops the parameter values.
    LineList& sql() { return sql_; }
    const LineList& sql() const { return sql_; }

    // A value bound as text to the marker :name (letter case ignored) at the next opening.
    void setParam(const QString& name, const QString& value);

    // Persistent fields, bound by column name at every opening. Only while closed.
    void setFields(std::vector<FieldDef> fields);

    // Tells what the statement text means, so that opening may sort only the order column and
    // the row ids and read rows by id (KeyedRows). Any change of the text forgets it.
    void setKeyedOrder(KeyedOrder order) { keyedOrder_ = std::move(order); }
    // Whether the open query reads its rows by id, and whether the program sorted their keys.
    bool keyed() const { return keyed_ != nullptr; }
    bool sortedInProgram() const { return keyed_ && keyed_->sortedInProgram(); }

    // Each fetch replaces the rows fetched before it, so a reader that walks the rows once
    // holds one batch at a time; the first row of the batch becomes current, without
    // afterScroll. Only while closed.
    void setUnidirectional(bool on) {
        if (!active_)
            unidirectional_ = on;
    }

    // Batch size of every fetch (50 unless set).
    void setRowsetSize(int rows) { rowsetSize_ = rows > 0 ? rows : 1; }

    void setAfterOpen(Event handler) { afterOpen_ = std::move(handler); }
    void setAfterScroll(Event handler) { afterScroll_ = std::move(handler); }
    void setBeforeClose(Event handler) { beforeClose_ = std::move(handler); }
    // Runs once a close has dropped the rows, after the observer heard of it.
    void setAfterClose(Event handler) { afterClose_ = std::move(handler); }
    void setObserver(QueryObserver* observer) { observer_ = observer; }

    // Connects when needed, prepares the text, binds the parameters, checks the persistent
    // fields and fetches the first batch; the first row becomes current. Then afterOpen, and
    // afterScroll when there is a row. Raises tv::Error and stays closed on failure. No-op when
    // open.
    void open();
    // beforeClose, then drops the rows and the statement, then afterClose. No-op when closed.
    void close();
    bool active() const { return active_; }

    // Rows fetched so far (of the last batch, when unidirectional).
    qsizetype recordCount() const { return qsizetype(values_.size()) / qsizetype(stride()); }
    // True while the statement may yield more rows.
    bool canFetchMore() const { return active_ && !atEnd_; }
    // Fetches the next batch; returns the number of rows added. Raises the engine's error.
    qsizetype fetchMore();

    // The current row, -1 when there is none.
    qsizetype currentRow() const { return current_; }
    // Moves to a fetched row; a change runs afterScroll. Rows outside 0 .. recordCount - 1
    // are ignored.
    void setCurrentRow(qsizetype row);

    int fieldCount() const { return int(fields().size()); }
    const FieldDef& fieldDef(int index) const { return fields()[std::size_t(index)]; }
    // The field bound to the column of this name (letter case ignored), -1 when none.
    int fieldIndex(QStringView fieldName) const;
    Field field(int index) const { return Field(*this, index); }
    // Raises "<name>: Field '<fieldName>' not found" when there is none.
    Field fieldByName(QStringView fieldName) const;

    // A value of any fetched row; null outside the fetched rows. A deferred field's value is
    // read now when its row was not the last asked for, and may raise the engine's error.
    const FieldValue& value(qsizetype row, int index) const;
    bool isNull(qsizetype row, int index) const;
    QString displayText(qsizetype row, int index) const;

private:
    void linesChanged(LineList& lines) override;
    const std::vector<FieldDef>& fields() const {
        return persistent_.empty() ? defaults_ : persistent_;
    }
    int stride() const { return columns_.empty() ? 1 : int(columns_.size()); }
    void bindParams(sqlite3_stmt* stmt) const;
    void bindFields(sqlite3_stmt* stmt);
    qsizetype fetch(qsizetype rows);
    bool fetchRow();
    void releaseStatement();
    void dropRows();

    QString name_;
    Connection* connection_;
    LineList sql_;
    QList<std::pair<QString, QString>> params_;
    std::vector<FieldDef> persistent_;
    std::vector<FieldDef> defaults_;
    int rowsetSize_ = 50;
    bool unidirectional_ = false;
    Event afterOpen_, afterScroll_, beforeClose_, afterClose_;
    QueryObserver* observer_ = nullptr;

    std::optional<KeyedOrder> keyedOrder_;

    StmtHandle stmt_;
    QByteArray stmtText_;
    std::unique_ptr<KeyedRows> keyed_; // while open on row ids
    std::vector<qint64> rowids_;       // of the fetched rows, when keyed
    std::vector<int> columns_;         // result column of each field
    std::vector<FieldValue> values_;   // fetched rows, one value per field
    bool active_ = false;
    bool atEnd_ = true;
    qsizetype current_ = -1;
};

} // namespace tv::store
