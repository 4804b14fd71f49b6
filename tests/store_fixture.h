#pragma once

// Store files built the way the tests need them, straight through the sqlite3 C API, and a
// second process (the sqlite3 shell) to hold or test locks.

#include "store/script_store.h"
#include "tests/recording_notifier.h"
#include "tests/test_data.h"
#include "tests/test_support.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace tvtest {

// Runs one or more statements on the file; the test fails on an error.
void ExecSql(const QString& path, const QString& sql);

// Adds these rows to the file's table; the test fails on an error.
void InsertRows(const QString& path, const QList<ScriptRow>& rows);
// Creates the file with the standard table and these rows; the test fails on an error.
void MakeStore(const QString& path, const QList<ScriptRow>& rows);

// Switches the file to WAL and commits sql there, leaving the committed frames in its -wal file
// (no checkpoint, also when the connection closes).
void CommitInWal(const QString& path, const QString& sql);

// SHA-256 of the file's bytes.
QString Sha256(const QString& path);

// Result of a run of the sqlite3 shell.
struct ShellResult {
    int exitCode = -1;
    QString out;
    QString err;
};
// Runs sql with the sqlite3 shell on the file in a process of its own.
ShellResult RunShell(const QString& path, const QString& sql);

// A sqlite3 shell on the file, in a process of its own, that has run sql and waits for more: a
// lock or a transaction it took stays its own until it ends.
class ShellSession {
public:
    ShellSession(const QString& path, const QByteArray& sql);
    ~ShellSession();
    // Ends the shell as a user would, after input.
    void end(const QByteArray& input = {});
    // Ends it as a crash would (SIGKILL): nothing closed, nothing rolled back, nothing
    // checkpointed.
    void kill();

private:
    QProcess shell_;
};

// A sqlite3 shell that holds an exclusive write transaction on the file until release().
class LockHolder {
public:
    explicit LockHolder(const QString& path);
    void release();

private:
    ShellSession shell_;
};

// A temporary folder with a store object whose connection opens <folder>/Trelvane.db.
class StoreTest : public ::testing::Test {
protected:
    StoreTest();
    // A fresh store object (the old one is destroyed first) opening dbPath.
    void newStore();
    // Points dbPath at another file of the folder, with a fresh store object opening it.
    void useFile(const QString& name);
    // Creates the file with the standard table and these rows.
    void makeStore(const QList<ScriptRow>& rows = {});

    TempFolder dir;
    QString dbPath;
    RecordingNotifier notifier;
    std::unique_ptr<tv::store::ScriptStore> store;
};

} // namespace tvtest
