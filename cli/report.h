#pragma once

// Warnings on standard error, and the result records as JSON.

#include "core/mnemo.h"
#include "store/script_rows.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <vector>

namespace tv::cli {

// What export did for one script.
struct ExportRecord {
    qint64 id = 0;
    QString mnemocode;
    std::optional<QString> output; // the file the script went to; none for standard output
    std::optional<qint64> outputBytes;
    QString text; // the script, when it goes nowhere else (--json without -o)
    WalkResult walk;
    std::optional<QString> error; // what stopped the script part way
};

// "<script>[:<line>]: warning: [${<mnemocode>}: ]<text>"
QString WarningText(const QString& script, qsizetype line, const QString& mnemocode,
                    const QString& text);

// "<script>: error: <text>", for a script of several.
QString ErrorText(const QString& script, const QString& text);

// Text from the store or the user for one line of a terminal: a backslash, a tab, a line break
// or another control character written as \\, \t, \n, \r, \xNN or \u00NN, so that it can
// neither split a line nor drive the terminal.
QString TerminalText(const QString& text);

// Every unresolved reference and every warning of the record on standard error, in the order
// met; the number of lines printed.
qsizetype PrintWarnings(const WalkResult& walk);

// Files as --dry-run reports them: path, a tab and the size, one line each.
QByteArray DryRunLines(const ExportRecord& record);

QJsonObject RecordJson(const ExportRecord& record);
QByteArray JsonBytes(const QJsonObject& object);
QByteArray JsonBytes(const std::vector<ExportRecord>& records);

// A row of the list: a tab-separated line under the header "npp\tmnemocode\tits_lib\tid", or
// an element of a JSON array.
QByteArray ListTextLine(const store::ScriptListRow& row);
QJsonObject ListJsonObject(const store::ScriptListRow& row);

} // namespace tv::cli
