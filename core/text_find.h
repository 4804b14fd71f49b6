#pragma once

// Finding a text in a pane's text, as the find bar does.

#include <QString>
#include <QStringView>

namespace tv {

struct TextFindOptions {
    bool matchCase = false;
    bool wholeWord = false; // no letter, digit or "_" right before or after the match
};

// A stretch of text in UTF-16 code units; start -1 for none.
struct TextMatch {
    qsizetype start = -1;
    qsizetype length = 0;
    bool found() const { return start >= 0; }
};

// The first match of needle that starts at or after selectionEnd (forward), or the last that
// ends at or before selectionStart (backward); when there is none, the search goes round from
// the other end of the text, so a lone match is found again. Without matchCase letters compare
// through the system's one-to-one case mapping, Cyrillic as Latin. Nothing for an empty needle.
TextMatch FindInText(QStringView text, QStringView needle, qsizetype selectionStart,
                     qsizetype selectionEnd, bool forward, TextFindOptions options);

} // namespace tv
