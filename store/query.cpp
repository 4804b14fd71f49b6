/*
 * Runs one SQL statement and keeps its fetched rows as one flat run of values, which Field reads
 * back at the current row. open() takes a prepared statement from the connection, binds
 * parameters, matches fields to result columns and fetches a first batch; fetchMore() adds
 * another, or replaces the last one when unidirectional. Rows come from stepping that statement or
 * from KeyedRows, and then rowids_ grows in step with values_ so that deferred fields can be read
 * later. close() and a failed open() both drop the rows and give the statement back.
 */
#include "store/query.h"

#include "core/strings.h"
#include "store/column_reading.h"

namespace tv::store {
namespace {

const FieldValue& nullValue() {
    static const FieldValue none;
    return none;
}

} // namespace

const FieldDef& Field::def() const {
    return query_->fieldDef(index_);
}

bool Field::isNull() const {
    return query_->isNull(query_->currentRow(), index_);
}

qint64 Field::asInteger() const {
    return AsInt64(query_->value(query_->currentRow(), index_));
}

QString Field::displayText() const {
    return query_->displayText(query_->currentRow(), index_);
}

Query::Query(QString name, Connection* connection)
    : name_(std::move(name)), connection_(connection) {
    sql_.setObserver(this);
}

Query::~Query() {
    // close() must still return the statement and lower the connection's open count, but the
    // handlers and observer go first so that none is called with a query being destroyed.
    beforeClose_ = nullptr;
    afterClose_ = nullptr;
    observer_ = nullptr;
    close();
}

// Parameter values and the keyed order belong to the text they were set for, so they must be set
// after the last change to the text.
void Query::linesChanged(LineList&) {
    params_.clear();
    keyedOrder_.reset();
}

void Query::setParam(const QString& name, const QString& value) {
    for (auto& param : params_) {
        if (SameText(param.first, name)) {
            param.second = value;
            return;
        }
    }
    params_.append({name, value});
}

void Query::setFields(std::vector<FieldDef> fields) {
    // The rows held are laid out by the fields they were opened with, so new fields are ignored
    // until the query is closed.
    if (!active_)
        persistent_ = std::move(fields);
}

void Query::open() {
    if (active_)
        return;
    // Kept apart from sql_ because release() is given the same text as acquire(), even if the
    // lines are edited while the query is open.
    stmtText_ = sql_.text().toUtf8();
    stmt_ = connection_->acquire(stmtText_);
    try {
        if (!stmt_)
            throw Error(name_ + QStringLiteral(": the statement text holds no statement"));
        bindParams(stmt_.get());
        bindFields(stmt_.get());
        atEnd_ = false;
        // The statement is prepared and its fields checked either way, so the same messages
        // come at the same moment; only its rows may come another way. Rows read by id at
        // different times are the statement's only while no one else can write: a writable
        // connection holds the store's exclusive lock, a read-only one must be in its read
        // transaction.
        if (keyedOrder_ && !persistent_.empty() &&
            (!connection_->readOnly() || connection_->reading())) {
            // A null result leaves the statement in place for fetchRow() to step. Either way
            // columns_ stays filled, since value() takes the width of a row from it.
            keyed_ = KeyedRows::Start(*keyedOrder_, stmt_.get(), persistent_, columns_);
            if (keyed_)
                releaseStatement();
        }
        fetch(rowsetSize_);
    } catch (...) {
        // A failed opening holds no rows and gives its statement back.
        dropRows();
        releaseStatement();
        throw;
    }

    // Set only once the first batch is in, so a failed opening leaves the query closed, the open
    // count untouched and no handler called.
    active_ = true;
    ++connection_->openQueries_;
    current_ = recordCount() > 0 ? 0 : -1;
    if (observer_)
        observer_->queryOpened(*this);
    if (afterOpen_)
        afterOpen_(*this);
    if (current_ >= 0 && afterScroll_)
        afterScroll_(*this);
}

void Query::close() {
    if (!active_)
        return;
    if (beforeClose_)
        beforeClose_(*this);
    // beforeClose_ still sees the rows; from here on, a close() called by a later handler returns
    // at once.
    active_ = false;
    --connection_->openQueries_;
    // The sorted keys and the fetched rows go here and now: each is one block of memory, so
    // freeing them takes no time worth deferring.
    dropRows();
    releaseStatement();
    if (observer_)
        observer_->queryClosed(*this);
    if (afterClose_)
        afterClose_(*this);
}

void Query::dropRows() {
    keyed_.reset();
    rowids_.clear();
    rowids_.shrink_to_fit();
    values_.clear();
    values_.shrink_to_fit();
    columns_.clear();
    defaults_.clear();
    current_ = -1;
    atEnd_ = true;
}

void Query::releaseStatement() {
    // The handle is already empty at close() when KeyedRows supplied the rows, because open()
    // released it then.
    if (stmt_)
        connection_->release(stmtText_, std::move(stmt_));
    stmt_.reset();
}

void Query::bindParams(sqlite3_stmt* stmt) const {
    const int markers = sqlite3_bind_parameter_count(stmt);
    for (const auto& [pname, pvalue] : params_) {
        bool bound = false;
        for (int i = 1; i <= markers; ++i) {
            const char* marker = sqlite3_bind_parameter_name(stmt, i);
            // The first character of a marker is its prefix, so a parameter named id fills both
            // :id and @id, which SQLite numbers separately. That is why the loop goes on after a
            // match.
            if (!marker || marker[0] == '?' || !SameText(QString::fromUtf8(marker + 1), pname))
                continue;
            // The length is in bytes, two per UTF-16 unit: "abc" gives 6. SQLITE_TRANSIENT makes
            // SQLite copy the text, so the parameter may change while the statement is in use.
            if (sqlite3_bind_text16(stmt, i, pvalue.utf16(), int(pvalue.size() * 2),
                                    SQLITE_TRANSIENT) != SQLITE_OK)
                throw EngineError(sqlite3_db_handle(stmt));
            bound = true;
        }
        if (!bound)
            throw Error(name_ + QStringLiteral(": Parameter '%1' not found").arg(pname));
    }
}

// Fills columns_ with the result column of each field, in field order; without persistent fields
// each column becomes a field. For columns id, name, text and fields text, id it ends as {2, 0}.
// Where column names repeat, the first match is taken.
void Query::bindFields(sqlite3_stmt* stmt) {
    const int count = sqlite3_column_count(stmt);
    if (persistent_.empty()) {
        for (int col = 0; col < count; ++col) {
            const QString column = ColumnNameOf(stmt, col);
            const ColumnKind kind = KindOfColumn(stmt, col);
            defaults_.push_back({column, column, kind.kind, QString()});
            columns_.push_back(col);
        }
        return;
    }
    QStringList names;
    for (int col = 0; col < count; ++col)
        names.append(ColumnNameOf(stmt, col));
    for (const FieldDef& field : persistent_) {
        int found = -1;
        for (int col = 0; col < count && found < 0; ++col) {
            if (SameText(names[col], field.fieldName))
                found = col;
        }
        if (found < 0)
            throw Error(name_ + QStringLiteral(": Field '%1' not found").arg(field.label()));
        const FieldKind actual = KindOfColumn(stmt, found).kind;
        if (!Accepts(field.kind, actual))
            throw Error(name_ +
                        QStringLiteral(": Type mismatch for field '%1', expecting: %2 actual: %3")
                            .arg(field.label(), KindName(field.kind), KindName(actual)));
        columns_.push_back(found);
    }
}

qsizetype Query::fetch(qsizetype rows) {
    qsizetype added = 0;
    while (added < rows && !atEnd_ && fetchRow())
        ++added;
    return added;
}

// Appends one row; false at the end. A failure ends the rows too, since stepping again would
// start the statement over.
bool Query::fetchRow() {
    try {
        if (keyed_) {
            // next() appends a whole row or nothing, so one row id per row read keeps rowids_
            // aligned with values_.
            const std::optional<qint64> rowid = keyed_->next(values_);
            if (rowid)
                rowids_.push_back(*rowid);
            atEnd_ = !rowid;
            return bool(rowid);
        }
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_DONE) {
            atEnd_ = true;
            return false;
        }
        if (rc != SQLITE_ROW)
            throw EngineError(sqlite3_db_handle(stmt_.get()));
    } catch (...) {
        atEnd_ = true;
        throw;
    }
    const std::vector<FieldDef>& defs = fields();
    for (std::size_t i = 0; i < columns_.size(); ++i)
        values_.push_back(ReadValue(stmt_.get(), columns_[i], defs[i].kind));
    return true;
}

qsizetype Query::fetchMore() {
    if (!canFetchMore())
        return 0;
    if (unidirectional_) {
        // Only one batch is held at a time, so row numbers start again at 0 and earlier ones no
        // longer name the same rows.
        values_.clear();
        rowids_.clear();
    }
    const qsizetype added = fetch(rowsetSize_);
    // An empty batch leaves no current row. Neither the observer nor afterScroll_ is told of this
    // move.
    if (unidirectional_)
        current_ = recordCount() > 0 ? 0 : -1;
    return added;
}

void Query::setCurrentRow(qsizetype row) {
    if (!active_ || row < 0 || row >= recordCount() || row == current_)
        return;
    current_ = row;
    if (observer_)
        observer_->currentRowChanged(*this);
    if (afterScroll_)
        afterScroll_(*this);
}

int Query::fieldIndex(QStringView fieldName) const {
    const std::vector<FieldDef>& defs = fields();
    for (std::size_t i = 0; i < defs.size(); ++i) {
        if (SameText(defs[i].fieldName, fieldName))
            return int(i);
    }
    return -1;
}

Field Query::fieldByName(QStringView fieldName) const {
    const int index = fieldIndex(fieldName);
    if (index < 0)
        throw Error(name_ + QStringLiteral(": Field '%1' not found").arg(fieldName));
    return field(index);
}

const FieldValue& Query::value(qsizetype row, int index) const {
    // Also covers a current row of -1, so a Field of an empty result reads as null, 0 or empty
    // text instead of failing.
    if (row < 0 || row >= recordCount() || index < 0 || std::size_t(index) >= columns_.size())
        return nullValue();
    // The reference holds only until this field is read for another row, because KeyedRows keeps
    // one value per deferred field.
    if (keyed_ && keyed_->isDeferred(index))
        return keyed_->deferredValue(rowids_[std::size_t(row)], index);
    // With 5 fields, field 3 of row 2 is at 2 * 5 + 3 = 13; deferred fields keep a null in their
    // place so that this holds.
    return values_[std::size_t(row) * columns_.size() + std::size_t(index)];
}

bool Query::isNull(qsizetype row, int index) const {
    return std::holds_alternative<std::monostate>(value(row, index));
}

QString Query::displayText(qsizetype row, int index) const {
    // The index is checked here because the field's kind is looked up too; a row out of range is
    // left to value(), whose null shows as empty text.
    if (index < 0 || index >= fieldCount())
        return QString();
    return DisplayText(fieldDef(index).kind, value(row, index));
}

} // namespace tv::store
