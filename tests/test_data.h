#pragma once

// Data the tests and the benchmarks share: the store's table and the one way to write its
// rows, the library the sample script and the sample store name, and the prefix of the
// engine's messages. No test framework here, so the benchmarks can use it too.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

namespace tvtest {

// The table as the store expects it.
inline constexpr char StandardTable[] =
    "CREATE TABLE fs_scripts (npp INTEGER, mnemocode VARCHAR(100), its_lib BOOLEAN, "
    "id INTEGER PRIMARY KEY AUTOINCREMENT, fs_script TEXT, mnemocode_lc VARCHAR(100))";

// The library that the sample script and the sample store reference.
inline const QString SampleLibrary = QStringLiteral("FS_Библиотека_01");

// What every message of the engine starts with.
inline const QString EnginePrefix = QStringLiteral("[FireDAC][Phys][SQLite] ERROR: ");

// One row of fs_scripts. mnemocode_lc is written as tv::LowerCase(mnemocode); a null QVariant
// stores NULL, an integer one an integer, any other its text.
struct ScriptRow {
    QVariant npp;
    QString mnemocode;
    QVariant its_lib;
    QVariant fs_script;
};

// Row i of a table being written.
using RowSource = std::function<ScriptRow(int i)>;

// Writes `count` rows into fs_scripts of the file at path in one transaction, row i as rowAt
// gives it; with createTable, creates the standard table first (and the file, when missing).
// Returns the engine's message of the first failure, empty when all went in.
QString InsertScriptRows(const QString& path, int count, const RowSource& rowAt,
                         bool createTable = false);

} // namespace tvtest
