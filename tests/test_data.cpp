/*
 * Fills the fs_scripts table of an SQLite file through one prepared statement inside one
 * transaction. The first failure is kept and turns the statements and rows after it into no-ops,
 * so the caller needs to look at the returned message only once, at the end.
 */
#include "tests/test_data.h"

#include "core/strings.h"

#include <sqlite3.h>

namespace tvtest {
namespace {

// Owns an open file and remembers its first failure.
class Writer {
public:
    explicit Writer(const QString& path) {
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
            fail();
    }
    ~Writer() {
        // The statement has to go first: sqlite3_close refuses to close a connection that still
        // has one. Both calls accept null.
        sqlite3_finalize(insert_);
        sqlite3_close(db_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void exec(const char* sql) {
        if (error_.isEmpty() && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    void insert(const ScriptRow& row) {
        if (!error_.isEmpty())
            return;
        // Prepared with the first row, not in the constructor, because the table may only have
        // been created by exec() in between.
        if (!insert_ && sqlite3_prepare_v2(db_,
                                           "INSERT INTO fs_scripts (npp, mnemocode, its_lib, "
                                           "fs_script, mnemocode_lc) VALUES (?, ?, ?, ?, ?)",
                                           -1, &insert_, nullptr) != SQLITE_OK)
            return fail();
        bind(1, row.npp);
        bind(2, row.mnemocode);
        bind(3, row.its_lib);
        bind(4, row.fs_script);
        bind(5, tv::LowerCase(row.mnemocode));
        if (sqlite3_step(insert_) != SQLITE_DONE)
            fail();
        // A statement that has been stepped takes new values only after a reset.
        sqlite3_reset(insert_);
    }
    const QString& error() const { return error_; }

private:
    void fail() {
        // SQLite leaves the handle null when it could not allocate it, and then there is no
        // connection to ask for a message.
        if (error_.isEmpty())
            error_ = QString::fromUtf8(db_ ? sqlite3_errmsg(db_) : "out of memory");
    }
    void bind(int index, const QVariant& v) {
        if (v.isNull()) {
            sqlite3_bind_null(insert_, index);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(insert_, index, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, as text is gone before the statement
            // is stepped.
            sqlite3_bind_text(insert_, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    QString error_;
};

} // namespace

QString InsertScriptRows(const QString& path, int count, const RowSource& rowAt, bool createTable) {
    Writer file(path);
    if (createTable)
        file.exec(StandardTable);
    // After a failure the COMMIT is skipped and closing the file rolls the rows back. A table
    // created before BEGIN stays.
    file.exec("BEGIN");
    for (int i = 0; i < count; ++i)
        file.insert(rowAt(i));
    file.exec("COMMIT");
    return file.error();
}

} // namespace tvtest
