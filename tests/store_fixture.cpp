/*
 * Prepares SQLite files for the tests by two routes: the in-process helpers each open a
 * short-lived connection of their own, while the shell helpers drive a separate sqlite3 process
 * through its pipes. Failures are recorded with EXPECT, so a helper carries on and the calling
 * test still runs. StoreTest ties a store object to dbPath, which its connection callback reads
 * when it runs, not when it is set.
 */
#include "tests/store_fixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <sqlite3.h>

namespace tvtest {
namespace {

struct Db {
    sqlite3* db = nullptr;
    explicit Db(const QString& path) {
        EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK) << path.toStdString();
    }
    // sqlite3_open usually hands back a handle even on failure, and closing null does nothing.
    ~Db() { sqlite3_close(db); }
};

QString shellPath() {
    const QString path = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    EXPECT_FALSE(path.isEmpty()) << "the sqlite3 shell is needed (scripts/setup.sh installs it)";
    return path;
}

} // namespace

void ExecSql(const QString& path, const QString& sql) {
    Db db(path);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db.db, sql.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // SQLite allocates the message, so it goes back through sqlite3_free, which accepts the null
    // left by success.
    sqlite3_free(error);
}

void InsertRows(const QString& path, const QList<ScriptRow>& rows) {
    // An empty text counts as success; any other text appears in the failed comparison.
    EXPECT_EQ(InsertScriptRows(path, int(rows.size()), [&](int i) { return rows[i]; }), QString());
}

void MakeStore(const QString& path, const QList<ScriptRow>& rows) {
    EXPECT_EQ(InsertScriptRows(
                  path, int(rows.size()), [&](int i) { return rows[i]; }, true),
              QString());
}

void CommitInWal(const QString& path, const QString& sql) {
    Db db(path);
    // Normally the last connection to close checkpoints the log and deletes it, so this must be
    // set before db goes out of scope.
    sqlite3_db_config(db.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, static_cast<int*>(nullptr));
    // The journal mode comes first because it cannot change to WAL inside a transaction that sql
    // may open. With autocheckpoint at 0, even a large commit stays in the log.
    const QString all = "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; " + sql;
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db.db, all.toUtf8().constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
}

QString Sha256(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

ShellResult RunShell(const QString& path, const QString& sql) {
    QProcess shell;
    shell.start(shellPath(), {path, sql});
    EXPECT_TRUE(shell.waitForFinished(60000));
    return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()),
            QString::fromUtf8(shell.readAllStandardError())};
}

ShellSession::ShellSession(const QString& path, const QByteArray& sql) {
    // With -bail the shell stops at the first error, so the marker selected after sql is printed
    // only if sql succeeded.
    shell_.start(shellPath(), {QStringLiteral("-bail"), path});
    EXPECT_TRUE(shell_.waitForStarted());
    shell_.write(sql + "\nSELECT 'ran';\n");
    QByteArray out;
    // Output may arrive in pieces, so it is gathered until the marker is whole; a timeout or an
    // early exit ends the loop too.
    while (!out.contains("ran") && shell_.waitForReadyRead(60000))
        out += shell_.readAllStandardOutput();
    EXPECT_TRUE(out.contains("ran")) << shell_.readAllStandardError().toStdString();
}

ShellSession::~ShellSession() {
    end();
}

void ShellSession::end(const QByteArray& input) {
    // Makes a second call harmless, such as the destructor's after an explicit end() or kill().
    if (shell_.state() == QProcess::NotRunning)
        return;
    shell_.write(input + "\n.quit\n");
    shell_.closeWriteChannel();
    EXPECT_TRUE(shell_.waitForFinished(60000));
}

void ShellSession::kill() {
    ::kill(pid_t(shell_.processId()), SIGKILL);
    // Waiting also brings the state to NotRunning, so the destructor sends nothing more.
    EXPECT_TRUE(shell_.waitForFinished(60000));
}

// The session's constructor waits for its marker, so the lock is already held when this returns.
LockHolder::LockHolder(const QString& path) : shell_(path, "BEGIN EXCLUSIVE;") {}

void LockHolder::release() {
    shell_.end("ROLLBACK;");
}

StoreTest::StoreTest() : dbPath(dir.file(QStringLiteral("Trelvane.db"))) {
    newStore();
}

void StoreTest::newStore() {
    // Destroys the old store before the new one is built, so the two never coexist.
    store.reset();
    store = std::make_unique<tv::store::ScriptStore>(&notifier);
    store->FDConn.setBeforeConnect([this](tv::store::Connection& Sender) {
        Sender.params().setValue(QStringLiteral("Database"), dbPath);
    });
}

void StoreTest::useFile(const QString& name) {
    dbPath = dir.file(name);
    newStore();
}

void StoreTest::makeStore(const QList<ScriptRow>& rows) {
    MakeStore(dbPath, rows);
}

} // namespace tvtest
