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
#include <optional>
#include <utility>
#include <vector>

namespace tv::cli {

inline const QString ManifestName = QStringLiteral("fs_scripts.json");
inline const QByteArray ManifestFormat = "trelvane-fs_scripts 1";
// The extension of a script's file in a dump folder.
inline const QString ScriptExtension = QStringLiteral(".pas");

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

// The rows of a manifest's bytes. Raises "<path>:<line>: <what is wrong>" when the bytes are no
// manifest: not JSON, another format, a row with a key the table has not, a value no column
// holds, a file name that is not a plain name in the folder.
std::vector<ManifestRow> ParseManifest(const QByteArray& bytes, const QString& path);

} // namespace tv::cli
