#pragma once

// The references of a script's first uses section read straight from its UTF-8 bytes, for a
// check of many scripts: what tarvBase_Main_Script_Mnemo_Prepare meets in the text as an editor
// pane holds it (lines split at CR LF, CR or LF, each line's trailing blanks dropped) when no
// library is found, without decoding the text, building its lines or reading past the section.

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace tv {

struct UsesReference {
    qsizetype line = 0; // 1-based
    QString mnemocode;
};

// The references in the order the walk meets them. Nothing when only the walk over the decoded
// text can tell: a byte-order mark at the start, or bytes up to the section's end that are not
// well-formed UTF-8 (each would decode to a substitute).
std::optional<std::vector<UsesReference>> FirstUsesReferences(QByteArrayView utf8);

} // namespace tv
