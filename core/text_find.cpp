/*
 * Searches in up to two passes: from the selection's edge in the chosen direction, then, if that
 * finds nothing, from the far end of the text. Both use one scan, which compares upper-cased
 * copies unless case matters but tests word boundaries on the original text.
 */
#include "core/text_find.h"

#include "core/strings.h"

namespace tv {
namespace {

bool wordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

bool wholeWordAt(QStringView text, qsizetype start, qsizetype length) {
    const qsizetype end = start + length;
    return (start == 0 || !wordChar(text[start - 1])) &&
           (end == text.size() || !wordChar(text[end]));
}

// The first (last) acceptable match starting at or after from (at or before from), or -1.
qsizetype scan(QStringView hay, QStringView needle, QStringView text, qsizetype from, bool forward,
               bool wholeWord) {
    while (from >= 0 && from <= hay.size()) {
        const qsizetype at = forward ? hay.indexOf(needle, from) : hay.lastIndexOf(needle, from);
        if (at < 0)
            return -1;
        if (!wholeWord || wholeWordAt(text, at, needle.size()))
            return at;
        // Moving by one unit, not the needle's length, still tries overlapping candidates.
        // Backward from a match at 0 this gives -1, which must end the loop, as lastIndexOf counts
        // a negative start from the end.
        from = forward ? at + 1 : at - 1;
    }
    return -1;
}

} // namespace

TextMatch FindInText(QStringView text, QStringView needle, qsizetype selectionStart,
                     qsizetype selectionEnd, bool forward, TextFindOptions options) {
    if (needle.isEmpty() || needle.size() > text.size())
        return {};
    // The case mapping keeps every length, so a position in the mapped copy is one in the text.
    const QString mappedText = options.matchCase ? QString() : UpperCase(text.toString());
    const QString mappedNeedle = options.matchCase ? QString() : UpperCase(needle.toString());
    const QStringView hay = options.matchCase ? text : QStringView(mappedText);
    const QStringView pattern = options.matchCase ? needle : QStringView(mappedNeedle);
    const qsizetype last = text.size() - needle.size();

    // A backward match must end by selectionStart: at 5 with a needle of 3 the scan starts at 2.
    qsizetype at =
        forward ? scan(hay, pattern, text, selectionEnd, true, options.wholeWord)
        : selectionStart - needle.size() >= 0
            ? scan(hay, pattern, text, selectionStart - needle.size(), false, options.wholeWord)
            : -1;
    if (at < 0)
        at = scan(hay, pattern, text, forward ? 0 : last, forward, options.wholeWord);
    if (at < 0)
        return {};
    return {at, needle.size()};
}

} // namespace tv
