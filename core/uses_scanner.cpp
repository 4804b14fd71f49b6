#include "core/uses_scanner.h"

#include "core/line_list.h"
#include "core/strings.h"
#include "core/utf8.h"

#include <algorithm>

namespace tv {
namespace {

constexpr QByteArrayView ByteOrderMark = "\xEF\xBB\xBF";

// A line's unit as a number: a UTF-16 unit of text, a byte of UTF-8.
char16_t unit(QStringView s, qsizetype i) {
    return s[i].unicode();
}
char16_t unit(QByteArrayView s, qsizetype i) {
    return static_cast<unsigned char>(s[i]);
}

// Blanks as Trim has them: every unit up to U+0020, so no byte of a longer UTF-8 sequence.
template <typename View> View trimmed(View s) {
    qsizetype b = 0, e = s.size();
    while (b < e && unit(s, b) <= 0x20)
        ++b;
    while (e > b && unit(s, e - 1) <= 0x20)
        --e;
    return s.sliced(b, e - b);
}

QString decoded(QStringView s) {
    return s.toString();
}
QString decoded(QByteArrayView s) {
    // A piece cut at ASCII bytes decodes as it stands in the whole text, but for a U+FEFF at its
    // start, which QString::fromUtf8 would take for a byte-order mark and drop.
    return s.startsWith(ByteOrderMark) ? DecodeUtf8Substituting(s, false).text
                                       : QString::fromUtf8(s);
}

// A trimmed line that reads "USES" letter case aside, as SameText compares (beyond ASCII a
// letter may upper-case to one of those, U+017F to S, so a line of up to four three-byte
// letters is decoded and compared).
bool opens(QStringView line) {
    return SameText(line, u"USES");
}
bool opens(QByteArrayView line) {
    return line.size() >= 4 && line.size() <= 12 && SameText(decoded(line), u"USES");
}

template <typename View> qsizetype find(View s, char16_t a, char16_t b, qsizetype from) {
    for (qsizetype i = from; i + 1 < s.size(); ++i)
        if (unit(s, i) == a && unit(s, i + 1) == b)
            return i;
    return -1;
}
template <typename View> qsizetype find(View s, char16_t a, qsizetype from) {
    for (qsizetype i = from; i < s.size(); ++i)
        if (unit(s, i) == a)
            return i;
    return -1;
}

// Where the line that starts at from ends (its first CR or LF, or the text's end), and where the
// next one starts.
template <typename View> qsizetype lineEnd(View text, qsizetype from, qsizetype& next) {
    qsizetype end = from;
    while (end < text.size() && unit(text, end) != u'\r' && unit(text, end) != u'\n')
        ++end;
    next = end + 1 < text.size() && unit(text, end) == u'\r' && unit(text, end + 1) == u'\n'
               ? end + 2
               : std::min(end + 1, text.size());
    return end;
}

// The mnemocode of a trimmed line: the trimmed text between its first "${" and the first "}"
// after it (empty when there is none), and where its "${" stands.
template <typename View> View mnemocodeIn(View line, qsizetype& start) {
    start = find(line, u'$', u'{', 0);
    const qsizetype close = start < 0 ? -1 : find(line, u'}', start + 2);
    return close < 0 ? View() : trimmed(line.sliced(start + 2, close - start - 2));
}

QStringView asStored(QStringView line) {
    return line;
}
// A pane drops the blanks at the end of each line.
QByteArrayView asStored(QByteArrayView line) {
    qsizetype e = line.size();
    while (e > 0 && unit(line, e - 1) <= 0x20)
        --e;
    return line.first(e);
}

template <typename View> UsesSection scan(View text) {
    UsesSection section;
    UsesScanner scanner;
    for (qsizetype start = 0; start < text.size() && !scanner.ended();) {
        qsizetype next = 0;
        const qsizetype end = lineEnd(text, start, next);
        if (auto ref = scanner.read(asStored(text.sliced(start, end - start))))
            section.references.push_back(*std::move(ref));
        if (scanner.ended())
            section.end = next;
        start = next;
    }
    return section;
}

} // namespace

template <typename View> std::optional<UsesReference> UsesScanner::readLine(View stored) {
    if (ended_)
        return std::nullopt;
    ++line_;
    const View line = trimmed(stored);
    std::optional<UsesReference> reference;
    // A line with a reference is judged as stored once rewritten: its last unit, blanks and all,
    // stays what it was or becomes the "s" of ".pas" for a "}", never a ";" either way.
    View judged = line;
    if (open_ && !line.isEmpty()) {
        qsizetype start = 0;
        const View mnemocode = mnemocodeIn(line, start);
        if (!mnemocode.isEmpty()) {
            reference =
                UsesReference{line_, start + (line.data() - stored.data()), decoded(mnemocode)};
            judged = stored;
        }
    }
    if (!open_ && opens(judged))
        open_ = true;
    if (open_ && !judged.isEmpty() && unit(judged, judged.size() - 1) == u';')
        ended_ = true;
    return reference;
}

std::optional<UsesReference> UsesScanner::read(QStringView stored) {
    return readLine(stored);
}

std::optional<UsesReference> UsesScanner::read(QByteArrayView storedUtf8) {
    return readLine(storedUtf8);
}

QString Mnemo_Extract(QString Sx) {
    qsizetype start = 0;
    return mnemocodeIn(trimmed(QStringView(Sx)), start).toString();
}

UsesSection ScanUsesSection(QStringView text) {
    return scan(text);
}

UsesSection ScanUsesSection(QByteArrayView utf8) {
    const qsizetype skipped = utf8.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
    UsesSection section = scan(utf8.sliced(skipped));
    if (section.end >= 0)
        section.end += skipped;
    return section;
}

} // namespace tv
