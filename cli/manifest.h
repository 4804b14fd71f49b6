#pragma once

// The manifest of a dump folder, fs_scripts.json: one line per row, every column's value with
// its storage class, so that version control shows a changed row as one changed line and a
// build makes the same values again.
//
//   {"format": "trelvane-fs_scripts 1",
//   "rows": [
//   {"id": 1, "npp": 1, "mnemocode": "Main", "mnemocode_lc": "main", "its_lib": 0, "fs_script":
//   {"file": "Main.pas"}},
//   ...
//   ]}
//
// Values: null; an integer as a JSON integer; a real as a JSON number with a fraction or an
// exponent (shortest form that reads back exactly), {"real": "inf"} or {"real": "-inf"}; text
// as a JSON string, or {"text_hex": "..."} when it is not UTF-8; a blob as {"blob": "<hex>"}.
// fs_script, when text or a blob, names its file in the folder: {"file": "Main.pas"} for text,
// {"file": "Main.pas", "class": "blob"} for a blob.

#include "store/script_table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tv {
class RegularFile;
}

namespace tv::cli {

class JsonReader;

inline const QString ManifestName = QStringLiteral("fs_scripts.json");
inline const QByteArray ManifestFormat = "trelvane-fs_scripts 1";
// The extension of a script's file in a dump folder.
inline const QString ScriptExtension = QStringLiteral(".pas");
// Stands in a dump folder while a dump writes into it, naming the files it may write, one per
// line: a folder that holds it is a dump that did not finish.
inline const QString UnfinishedName = QStringLiteral(".fs_scripts.json.unfinished");

// One row of a manifest: the columns it gives, in the manifest's order.
struct ManifestRow {
    qsizetype line = 0; // 1-based line of the manifest where the row starts
    std::vector<std::pair<store::ScriptColumn, store::StoredValue>> values;
    // fs_script kept in a file of the folder: its name and whether it holds a blob.
    std::optional<QString> file;
    bool blob = false;

    const store::StoredValue* value(store::ScriptColumn column) const;
};

// A JSON string of UTF-8 text: quotes, backslashes and control characters escaped, the rest as
// it is.
void AppendJsonString(QByteArray& out, QByteArrayView utf8);

// The bytes of a manifest: the header, one line per row, the end.
QByteArray ManifestHead();
QByteArray ManifestRowLine(const ManifestRow& row, bool last);
QByteArray ManifestTail();

// The rows of a manifest, read one at a time in one pass, so that memory holds one row however
// many there are. Raises "<path>:<line>: <what is wrong>" when the text is no manifest: not
// JSON, another format, a row with a key the table has not, a value no column holds, a file name
// that is not a plain name in the folder (or is the manifest's own). The whole text is read and
// checked before next() first returns false.
class ManifestReader {
public:
    explicit ManifestReader(JsonReader& json);
    // The next row into row; false after the last.
    bool next(ManifestRow& row);

private:
    // The document's keys up to the rows' first row, or to its end after them.
    void readKeys();
    void readRow(ManifestRow& row);

    JsonReader& json_;
    qsizetype docLine_ = 0;
    bool started_ = false;
    bool inRows_ = false;
    bool done_ = false;
    bool formatSeen_ = false;
    bool rowsSeen_ = false;
};

// Why a file of a dump folder is not read, in words that name it as shown; empty when it opened
// as a regular file.
QString FolderFileRefusal(const RegularFile& file, const QString& shown);

// The manifest file at path (shown as shown), opened as a regular file and read as needed.
// Raises what opening it meets, worded by FolderFileRefusal.
class ManifestFile {
public:
    ManifestFile(const QString& path, const QString& shown);
    ~ManifestFile();
    bool next(ManifestRow& row);

private:
    std::unique_ptr<RegularFile> file_;
    std::unique_ptr<JsonReader> json_;
    std::unique_ptr<ManifestReader> reader_;
};

} // namespace tv::cli
