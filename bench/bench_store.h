#pragma once

// Store files for the benchmarks, and the raw SQLite side they are measured against.

#include "core/strings.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>

namespace bench {

// Ends the benchmark with the engine's message when rc is an error.
inline void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

// One row of fs_scripts; mnemocode_lc is written as tv::LowerCase(mnemocode).
struct ScriptRow {
    int npp;
    QString mnemocode;
    bool itsLib;
    QString script;
};

// A new store file at path with the standard table and rows 0 .. n - 1 as row(i) gives them.
inline void BuildStore(const QString& path, int n, const std::function<ScriptRow(int)>& row) {
    QFile::remove(path);
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    Check(sqlite3_exec(db,
                       "CREATE TABLE fs_scripts (npp INTEGER, mnemocode VARCHAR(100), its_lib "
                       "BOOLEAN, id INTEGER PRIMARY KEY AUTOINCREMENT, fs_script TEXT, "
                       "mnemocode_lc VARCHAR(100)); BEGIN",
                       nullptr, nullptr, nullptr),
          db, "create");
    sqlite3_stmt* ins = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "INSERT INTO fs_scripts (npp, mnemocode, its_lib, fs_script, "
                             "mnemocode_lc) VALUES (?, ?, ?, ?, ?)",
                             -1, &ins, nullptr),
          db, "prepare insert");
    for (int i = 0; i < n; ++i) {
        const ScriptRow r = row(i);
        const QByteArray mnemo = r.mnemocode.toUtf8();
        const QByteArray lc = tv::LowerCase(r.mnemocode).toUtf8();
        const QByteArray script = r.script.toUtf8();
        sqlite3_bind_int(ins, 1, r.npp);
        sqlite3_bind_text(ins, 2, mnemo.constData(), int(mnemo.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(ins, 3, r.itsLib ? 1 : 0);
        sqlite3_bind_text(ins, 4, script.constData(), int(script.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 5, lc.constData(), int(lc.size()), SQLITE_TRANSIENT);
        Check(sqlite3_step(ins), db, "insert");
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// A raw connection with the store's own settings.
inline sqlite3* RawConnect(const QString& path) {
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(path.toUtf8().constData(), &db,
                          SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          db, "raw open");
    Check(sqlite3_exec(db,
                       "PRAGMA cache_size = 10000; PRAGMA locking_mode = EXCLUSIVE; "
                       "PRAGMA synchronous = OFF; PRAGMA journal_mode = DELETE; "
                       "PRAGMA foreign_keys = ON",
                       nullptr, nullptr, nullptr),
          db, "raw pragmas");
    return db;
}

} // namespace bench
