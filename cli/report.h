#pragma once

// Warnings on standard error, and the result records as JSON.

#include "core/mnemo.h"
#include "store/script_rows.h"
#include "store/store_check.h"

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

class Output;

// A JSON array written as its elements come, a block at a time, laid out as QJsonDocument lays
// out a whole array: memory holds a block, however many elements there are.
class JsonArrayWriter {
public:
    explicit JsonArrayWriter(Output& out);
    void add(const QJsonObject& element);
    // Writes the end of the array and what is left of the block.
    void finish();

private:
    Output& out_;
    QByteArray block_ = "[\n";
    qsizetype count_ = 0;
};

QJsonObject RecordJson(const ExportRecord& record);
QByteArray JsonBytes(const QJsonObject& object);
// The records as one JSON array.
void WriteJson(Output& out, const std::vector<ExportRecord>& records);

// A row of the list: a tab-separated line under the header "npp\tmnemocode\tits_lib\tid", or
// an element of a JSON array.
QByteArray ListTextLine(const store::ScriptListRow& row);
QJsonObject ListJsonObject(const store::ScriptListRow& row);

// A finding of check: "where: level: what [kind]", where is the row's mnemocode, "#" and its id
// (and ":" and the line for a reference), or the store's path; or an element of a JSON array.
QByteArray FindingLine(const store::Finding& finding, const QString& storePath);
QJsonObject FindingJson(const store::Finding& finding);

} // namespace tv::cli
