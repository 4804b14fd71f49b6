#include "core/uses_references.h"

#include "core/strings.h"
#include "core/utf8.h"

#include <algorithm>

namespace tv {
namespace {

constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";

// Blanks as Trim has them: every unit up to U+0020. No byte of a longer UTF-8 sequence is one.
bool blank(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

QByteArrayView trimmed(QByteArrayView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

// Well-formed bytes as the decoded text holds them, a leading U+FEFF too: QString::fromUtf8
// would take it for a byte-order mark and drop it.
QString decoded(QByteArrayView s) {
    return s.startsWith(ByteOrderMark) ? DecodeUtf8Substituting(s, false).text
                                       : QString::fromUtf8(s);
}

bool ascii(QByteArrayView s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Whether a trimmed line opens the section: UpperCase makes it "USES". Letters beyond ASCII
// may upper-case to those (U+017F to S), so a line that could be four such letters (at most
// three bytes each) is decoded and upper-cased as the walk does.
bool opensSection(QByteArrayView line) {
    if (ascii(line))
        return line.size() == 4 && qstrnicmp(line.data(), 4, "uses", 4) == 0;
    return line.size() <= 12 && UpperCase(decoded(line)) == u"USES";
}

// Mnemo_Extract's reference of a trimmed line: the trimmed text between its first "${" and the
// first "}" after it.
QByteArrayView referenceIn(QByteArrayView line) {
    const qsizetype open = line.indexOf("${");
    if (open < 0)
        return {};
    const QByteArrayView rest = line.sliced(open + 2);
    const qsizetype close = rest.indexOf('}');
    return close < 0 ? QByteArrayView() : trimmed(rest.first(close));
}

// The end of the line that starts at from: its first CR or LF, or the text's end.
qsizetype lineEnd(QByteArrayView text, qsizetype from, unsigned char& seen) {
    const qsizetype n = text.size();
    while (from < n && text[from] != '\r' && text[from] != '\n') {
        seen |= static_cast<unsigned char>(text[from]);
        ++from;
    }
    return from;
}

} // namespace

std::optional<std::vector<UsesReference>> FirstUsesReferences(QByteArrayView utf8) {
    // The decoded text drops a byte-order mark at its start.
    if (utf8.startsWith(ByteOrderMark))
        return std::nullopt;
    std::vector<UsesReference> references;
    bool inUses = false;
    unsigned char seen = 0; // every byte read, or-ed: its top bit tells of a non-ASCII byte
    qsizetype start = 0, line = 0;
    const qsizetype n = utf8.size();
    while (start < n) {
        const qsizetype end = lineEnd(utf8, start, seen);
        const QByteArrayView text = trimmed(utf8.sliced(start, end - start));
        ++line;
        start = end + (end + 1 < n && utf8[end] == '\r' && utf8[end + 1] == '\n' ? 2 : 1);
        if (inUses && !text.isEmpty()) {
            const QByteArrayView reference = referenceIn(text);
            if (!reference.isEmpty())
                references.push_back({line, decoded(reference)});
        }
        if (!inUses && opensSection(text))
            inUses = true;
        if (inUses && !text.isEmpty() && text.back() == ';')
            break; // no later line is read
    }
    // What was read decodes byte for byte only when it is well-formed; the line breaks and
    // blanks found in it were then the decoded text's own.
    if ((seen & 0x80) && !IsValidUtf8(utf8.first(std::min(start, n))))
        return std::nullopt;
    return references;
}

} // namespace tv
