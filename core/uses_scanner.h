#pragma once

// The one reading of a script's first uses section: a line that reads "uses" alone (letter case
// aside) opens it; in it, each non-blank line's first "${" up to the first "}" after it is a
// reference (its trimmed text the mnemocode); the first line of the section that ends in ";"
// closes it, and no later line is read. The parse rewrites each reference to a file's name;
// the rewrite never changes either rule's answer for its line, so the stored lines alone tell
// which references there are and where the section ends.
//
// Lines come as text or as UTF-8 bytes (a stored script read without decoding it); both are read
// by the same rules and give the same references, a mnemocode decoded as the text's would be.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace tv {

struct UsesReference {
    qsizetype line = 0;   // 1-based
    qsizetype column = 0; // of the line's first "${", 0-based, in the line's units
    QString mnemocode;
};

class UsesScanner {
public:
    // Reads the next line as stored (no line break; blanks at either end kept); the reference it
    // holds, if the section is open and it holds one. Nothing once the section has ended.
    std::optional<UsesReference> read(QStringView stored);
    std::optional<UsesReference> read(QByteArrayView storedUtf8);

    // Whether the section has ended, on the last line read.
    bool ended() const { return ended_; }
    // The lines read so far.
    qsizetype lines() const { return line_; }

private:
    template <typename View> std::optional<UsesReference> readLine(View stored);

    bool open_ = false;
    bool ended_ = false;
    qsizetype line_ = 0;
};

// Every reference of the first uses section of a whole text (lines ending in CR LF, CR or LF),
// and where the text after the line that ends the section starts (-1 when it never ends).
struct UsesSection {
    std::vector<UsesReference> references;
    qsizetype end = -1;
};
UsesSection ScanUsesSection(QStringView text);
// The same of a stored script's UTF-8 bytes read as a pane hands the decoded text on: a
// byte-order mark at the start left out, each line's trailing blanks dropped. The end in bytes.
UsesSection ScanUsesSection(QByteArrayView utf8);

// The trimmed text between the first "${" of the trimmed Sx and the first "}" after it; else
// empty.
QString Mnemo_Extract(QString Sx);

} // namespace tv
