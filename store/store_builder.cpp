/*
 * Writes a whole new store into a temporary file and puts it at the target path at the end. The
 * constructor opens the temporary, starts one transaction, creates the table and prepares one
 * insert, which insert() reuses for each row. That statement returns the storage class of each
 * column as stored, and insert() compares these with the classes it was given. finish() commits,
 * closes and places the file; until that succeeds, the destructor removes the temporary.
 */
#include "store/store_builder.h"

#include "core/error.h"
#include "store/build_file.h"

#include <sqlite3.h>

namespace tv::store {

// VARCHAR gives text affinity and BOOLEAN numeric affinity, and these decide what insert()
// reports: text "1" for its_lib would be stored as the integer 1. The engine does not enforce the
// length 100.
const char* const ScriptTableSql = "CREATE TABLE fs_scripts (\n"
                                   "  npp          INTEGER,        -- order of the list\n"
                                   "  mnemocode    VARCHAR(100),   -- the name references use: "
                                   "${mnemocode}\n"
                                   "  its_lib      BOOLEAN,        -- 1 for a library script\n"
                                   "  id           INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                   "  fs_script    TEXT,           -- the script's text\n"
                                   "  mnemocode_lc VARCHAR(100)    -- mnemocode lower-cased: "
                                   "the lookup key\n"
                                   ")";

namespace {

// The order of the insert's parameters and of its RETURNING columns.
constexpr ScriptColumn Columns[] = {ScriptColumn::Npp,      ScriptColumn::Mnemocode,
                                    ScriptColumn::ItsLib,   ScriptColumn::Id,
                                    ScriptColumn::FsScript, ScriptColumn::MnemocodeLc};

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EngineError(db);
}

// Text and blobs are bound without a copy, so v must stay alive and unchanged until the statement
// has run.
int bind(sqlite3_stmt* stmt, int index, const StoredValue& v) {
    switch (v.cls) {
    case StoredValue::Class::Integer:
        return sqlite3_bind_int64(stmt, index, v.integer);
    case StoredValue::Class::Real:
        return sqlite3_bind_double(stmt, index, v.real);
    case StoredValue::Class::Text:
        return sqlite3_bind_text64(stmt, index, v.bytes.constData(), sqlite3_uint64(v.bytes.size()),
                                   SQLITE_STATIC, SQLITE_UTF8);
    case StoredValue::Class::Blob:
        return sqlite3_bind_blob64(stmt, index, v.bytes.constData(), sqlite3_uint64(v.bytes.size()),
                                   SQLITE_STATIC);
    case StoredValue::Class::Null:
        break;
    }
    return sqlite3_bind_null(stmt, index);
}

StoredValue::Class classNamed(const char* name) {
    for (auto cls : {StoredValue::Class::Integer, StoredValue::Class::Real,
                     StoredValue::Class::Text, StoredValue::Class::Blob})
        if (name && StorageClassName(cls) == QLatin1StringView(name))
            return cls;
    return StoredValue::Class::Null;
}

} // namespace

StoreBuilder::StoreBuilder(const QString& path) : path_(path) {
    temp_ = CreateBuildTemporary(path);
    const QByteArray name = temp_.toUtf8();

    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // Owned before the check: a failed open usually still returns a handle, which holds the error
    // message and has to be closed.
    db_.reset(raw);
    if (rc != SQLITE_OK)
        throw EngineError(db_.get());
    // Nobody else sees the file until it is complete, and a failure throws it away: no journal
    // file beside it, and the one flush comes at the end.
    exec(db_.get(), "PRAGMA locking_mode = EXCLUSIVE");
    exec(db_.get(), "PRAGMA journal_mode = MEMORY");
    exec(db_.get(), "PRAGMA synchronous = OFF");
    exec(db_.get(), "BEGIN");
    exec(db_.get(), ScriptTableSql);

    QByteArray sql = "INSERT INTO fs_scripts (";
    QByteArray marks, returning;
    int index = 0;
    for (ScriptColumn column : Columns) {
        const QByteArray name = ScriptColumnName(column).toLatin1();
        sql += (index ? ", " : "") + name;
        marks += (index ? ", ?" : "?") + QByteArray::number(index + 1);
        returning += (index ? ", typeof(" : "typeof(") + name + ')';
        ++index;
    }
    // Gives INSERT INTO fs_scripts (npp, mnemocode, ...) VALUES (?1, ?2, ...) RETURNING
    // typeof(npp), ..., so parameter i + 1 and result column i both belong to Columns[i].
    sql += ") VALUES (" + marks + ") RETURNING " + returning;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.constData(), int(sql.size()), &stmt, nullptr) !=
        SQLITE_OK)
        throw EngineError(db_.get());
    insert_.reset(stmt);
}

StoreBuilder::~StoreBuilder() {
    // The statement goes before its connection, and the file is removed only after both are let
    // go.
    insert_.reset();
    db_.reset();
    if (!placed_ && !temp_.isEmpty())
        RemoveBuildTemporary(temp_);
}

std::optional<StoreBuilder::Refusal>
StoreBuilder::insert(const std::vector<std::pair<ScriptColumn, StoredValue>>& row) {
    sqlite3_stmt* stmt = insert_.get();
    sqlite3_reset(stmt);
    // A reset keeps the bindings, so without this a column left out would take the previous row's
    // value.
    sqlite3_clear_bindings(stmt);
    // Stays null for a column left out. An id left out is therefore refused: the engine assigns a
    // number, and integer differs from null.
    std::optional<StoredValue::Class> given[std::size(Columns)];
    for (std::size_t i = 0; i < std::size(Columns); ++i)
        given[i] = StoredValue::Class::Null;
    for (const auto& [column, value] : row) {
        for (std::size_t i = 0; i < std::size(Columns); ++i) {
            if (Columns[i] != column)
                continue;
            if (bind(stmt, int(i + 1), value) != SQLITE_OK)
                throw EngineError(db_.get());
            given[i] = value.cls;
        }
    }
    // RETURNING hands back the row as stored, after the columns' affinities had their say.
    const int rc = sqlite3_step(stmt);
    std::optional<Refusal> refusal;
    if (rc == SQLITE_ROW) {
        for (std::size_t i = 0; i < std::size(Columns) && !refusal; ++i) {
            const StoredValue::Class held =
                classNamed(reinterpret_cast<const char*>(sqlite3_column_text(stmt, int(i))));
            // Text "12" for npp comes back as integer and is refused with that class; only classes
            // are compared, not values.
            if (held != given[i])
                refusal = Refusal{Columns[i], held};
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw EngineError(db_.get());
    } else if (sqlite3_extended_errcode(db_.get()) == SQLITE_CONSTRAINT_PRIMARYKEY) {
        refusal = Refusal{ScriptColumn::Id, StoredValue::Class::Integer, true};
    } else if (rc == SQLITE_MISMATCH) {
        // Text "abc" for id ends here, while "7" is converted and refused above as an integer.
        refusal = Refusal{ScriptColumn::Id, std::nullopt}; // only the row id refuses a class
    } else {
        throw EngineError(db_.get());
    }
    sqlite3_reset(stmt);
    return refusal;
}

qint64 StoreBuilder::maxValueBytes() const {
    return sqlite3_limit(db_.get(), SQLITE_LIMIT_LENGTH, -1);
}

void StoreBuilder::finish(bool replace) {
    sqlite3_reset(insert_.get());
    insert_.reset();
    exec(db_.get(), "COMMIT");
    // Plain close, unlike close_v2, fails while a statement is open, so the insert is finalized
    // first. The handle is released only after success; a failure leaves it to the destructor.
    if (sqlite3_close(db_.get()) != SQLITE_OK)
        throw EngineError(db_.get());
    (void)db_.release();
    PlaceBuiltFile(temp_, path_, replace);
    // Set last: if placing the file throws, the destructor still removes the temporary.
    placed_ = true;
}

} // namespace tv::store
