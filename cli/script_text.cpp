/*
 * Normalises the line ends of script text, encodes it for output and reports path macros left in
 * it. StripLineEnds first scans for text already in the wanted form and rebuilds it only when the
 * scan fails.
 */
#include "cli/script_text.h"

#include "core/macros_left.h"
#include "core/strings.h"
#include "core/text_builder.h"

#include <algorithm>

namespace tv::cli {
namespace {

// Whether every line of text already ends in lineBreak with no trailing unit <= U+0020.
bool stripped(QStringView text, QStringView lineBreak) {
    if (lineBreak == u"\r\n")
        return LineList::isJoinedAndTrimmed(text);
    // Empty text counts as stripped; text whose last line lacks the break does not.
    if (lineBreak.isEmpty() || (!text.isEmpty() && !text.endsWith(lineBreak)))
        return false;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != u'\r' && p[i] != u'\n')
            continue;
        // The blank test skips empty lines, where p[i - 1] belongs to the previous break. With
        // lineBreak "\n", "a \n" fails on the blank and "a\r\n" on the CR.
        if ((i > lineStart && p[i - 1] <= 0x20) ||
            text.sliced(i).first(std::min(lineBreak.size(), n - i)) != lineBreak)
            return false;
        i += lineBreak.size() - 1;
        lineStart = i + 1;
    }
    return true;
}

} // namespace

QString StripLineEnds(const QString& text, QStringView lineBreak) {
    return stripped(text, lineBreak) ? text : StripLineEnds(QStringView(text), lineBreak);
}

QString StripLineEnds(QStringView text, QStringView lineBreak) {
    TextBuilder out(text.size() + text.size() / 16 + 16);
    for (qsizetype start = 0; start < text.size();) {
        qsizetype next = 0;
        qsizetype keep = LineList::lineEnd(text, start, &next);
        // Stops at the line's start, so a line of blanks becomes a bare lineBreak.
        while (keep > start && text[keep - 1].unicode() <= 0x20)
            --keep;
        out.append(text.sliced(start, keep - start));
        out.append(lineBreak);
        start = next;
    }
    return out.take();
}

// Dropping every CR turns the joined CR LF into LF; the copy leaves the caller's string alone.
QByteArray EncodeJoined(const QString& joined, bool crlf) {
    return (crlf ? joined : QString(joined).remove(u'\r')).toUtf8();
}

std::vector<WalkWarning> LeftoverMacros(QStringView text, const LineList& vars,
                                        const QString& script, qsizetype firstLine) {
    std::vector<WalkWarning> found;
    for (const MacroLeft& macro : MacrosLeft(LineList::split(text), &vars))
        found.push_back({script, firstLine + macro.line, QString(),
                         QStringLiteral("no path variable: $(%1)").arg(macro.name)});
    return found;
}

} // namespace tv::cli
