#pragma once

// The rows of fs_scripts exactly as the engine stores them, read straight through: every value
// with its storage class and its bytes, nothing converted. The command line's check and dump
// read the store this way; the window never does.

#include "store/connection.h"
#include "store/field_value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace tv::store {

// A value as the engine keeps it.
struct StoredValue {
    enum class Class { Null, Integer, Real, Text, Blob };
    Class cls = Class::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // the text as UTF-8, or the blob

    bool operator==(const StoredValue& other) const;
    // The value as the list's fields hold a value read by its storage class.
    FieldValue asField() const;
};

// The engine's name of the class: "null", "integer", "real", "text" or "blob".
QString StorageClassName(StoredValue::Class cls);

// The six columns the program reads, and typeof(fs_script), which costs no read of the script.
enum class ScriptColumn { Id, Npp, Mnemocode, MnemocodeLc, ItsLib, FsScript, FsScriptClass };

// The column's name in the table ("mnemocode_lc"); "fs_script" for FsScriptClass.
QString ScriptColumnName(ScriptColumn column);

struct ScanRequest {
    std::vector<ScriptColumn> columns;
    // Only the rows the library lookup takes for libraries.
    bool librariesOnly = false;
    // In id order; otherwise in the table's own (row id) order, which needs no sort.
    bool byId = false;
};

struct StoredRow {
    std::vector<StoredValue> values; // in the order of the request's columns
    bool library = false;            // "its_lib = 1" as the library lookup evaluates it
};

// Reads fs_scripts on the connection (connecting first), one row at a time, and hands each row
// to visit before the next is read. The column names are the program's own; nothing from
// outside reaches the statement. The bytes of fs_script are the engine's own, valid only while
// visit runs: a copy that outlives it must be a deep one. Raises the engine's error.
void ScanScriptTable(Connection& connection, const ScanRequest& request,
                     const std::function<void(const StoredRow&)>& visit);

// How many rows a scan of every row visits: count(*), which reads no value of a row. Raises the
// engine's error.
qint64 CountScriptRows(Connection& connection);

// The columns of fs_scripts beyond the six, in the table's order. Raises the engine's error.
QStringList OtherScriptColumns(Connection& connection);

} // namespace tv::store
