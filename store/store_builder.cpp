#include "store/store_builder.h"

#include "core/error.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace tv::store {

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

Error fileError(const QString& path) {
    return Error(QStringLiteral("Cannot create file \"%1\". %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

void exec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw EngineError(db);
}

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

bool syncFolder(const QString& path) {
    const int fd = ::open(QFileInfo(path).absolutePath().toUtf8().constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int singleInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw EngineError(db);
    const StmtHandle stmt(raw);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW)
        throw EngineError(db);
    return sqlite3_column_int(stmt.get(), 0);
}

// The store standing at path, open read-write and read once, so that the engine has already
// rolled back a journal or recovered a WAL that a writer left there; null when nothing stands
// there or the file is no database.
DbHandle openStore(const QString& path, bool replace) {
    if (!replace || !QFileInfo::exists(path))
        return nullptr;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    DbHandle db(raw);
    if (rc != SQLITE_OK)
        throw EngineError(db.get());
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA schema_version", -1, &stmt, nullptr) == SQLITE_OK) {
        const int read = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (read == SQLITE_ROW)
            return db;
    }
    if (sqlite3_errcode(db.get()) == SQLITE_NOTADB)
        return nullptr;
    throw EngineError(db.get());
}

// What a writer of the store at path may have left beside it: files of a rollback journal,
// WAL and its index.
void removeLeftovers(const QString& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1StringView(suffix));
}

} // namespace

StoreBuilder::StoreBuilder(const QString& path, bool replace)
    : path_(path), replace_(replace), store_(openStore(path, replace)), temp_(path) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(temp_.path().toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(raw);
    if (rc != SQLITE_OK)
        throw EngineError(db_.get());
    // A store in WAL mode takes the backup only of pages of its own size.
    if (store_) {
        const QByteArray size =
            "PRAGMA page_size = " + QByteArray::number(singleInt(store_.get(), "PRAGMA page_size"));
        exec(db_.get(), size.constData());
    }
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
    sql += ") VALUES (" + marks + ") RETURNING " + returning;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_.get(), sql.constData(), int(sql.size()), &stmt, nullptr) !=
        SQLITE_OK)
        throw EngineError(db_.get());
    insert_.reset(stmt);
}

StoreBuilder::~StoreBuilder() {
    insert_.reset();
    db_.reset(); // the engine lets go of the temporary before it goes
}

std::optional<StoreBuilder::Refusal>
StoreBuilder::insert(const std::vector<std::pair<ScriptColumn, StoredValue>>& row) {
    sqlite3_stmt* stmt = insert_.get();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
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
            if (held != given[i])
                refusal = Refusal{Columns[i], held};
        }
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw EngineError(db_.get());
    } else if (sqlite3_extended_errcode(db_.get()) == SQLITE_CONSTRAINT_PRIMARYKEY) {
        refusal = Refusal{ScriptColumn::Id, StoredValue::Class::Integer, true};
    } else if (rc == SQLITE_MISMATCH) {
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

void StoreBuilder::finish() {
    sqlite3_reset(insert_.get());
    insert_.reset();
    exec(db_.get(), "COMMIT");
    if (store_) {
        // One step copies every page in one write transaction on the store, which the engine
        // journals and commits as any other.
        sqlite3_backup* backup = sqlite3_backup_init(store_.get(), "main", db_.get(), "main");
        if (!backup)
            throw EngineError(store_.get());
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE)
            throw EngineError(rc);
        // Closing checkpoints a store in WAL mode; its rows are committed already.
        store_.reset();
        return;
    }
    if (sqlite3_close(db_.get()) != SQLITE_OK)
        throw EngineError(db_.get());
    (void)db_.release();
    if (::fsync(temp_.fd()) != 0)
        throw fileError(path_);
    removeLeftovers(path_);
    temp_.place(replace_);
    syncFolder(path_);
}

} // namespace tv::store
