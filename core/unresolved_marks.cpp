/*
 * Gathers marks from two sources, the walk's unresolved references and the macros MacrosLeft finds
 * in the same lines, then sorts them together by line and start. A reference's place within its
 * line is searched for in the final text, and one not found there gets no mark.
 */
#include "core/unresolved_marks.h"

#include "core/macros_left.h"

#include <algorithm>

namespace tv {
namespace {

// A named vector lets the loop below bind by reference whether or not there is a walk.
const std::vector<UnresolvedReference> NoReferences;

// The rewritten file name, else the first "${" up to the first "}" after it.
bool locateReference(const QString& line, const QString& mnemocode, qsizetype& start,
                     qsizetype& length) {
    const QString fileName = mnemocode + QStringLiteral(".pas");
    start = line.indexOf(fileName);
    if (start >= 0) {
        length = fileName.size();
        return true;
    }
    start = line.indexOf(QStringLiteral("${"));
    const qsizetype close = start < 0 ? -1 : line.indexOf(u'}', start + 2);
    if (close < 0)
        return false;
    // Counts both braces: in "a ${b}" start is 2 and close 5, so the length is 4.
    length = close - start + 1;
    return true;
}

} // namespace

std::vector<TextMark> UnresolvedMarks(const QStringList& lines, const WalkResult* walk,
                                      const LineList* List_EnvVars) {
    std::vector<TextMark> marks;
    for (const UnresolvedReference& ref : walk ? walk->unresolved : NoReferences) {
        // The walk counts lines from 1, marks from 0.
        const qsizetype line = ref.line - 1;
        qsizetype start = 0;
        qsizetype length = 0;
        if (line < 0 || line >= lines.size() ||
            !locateReference(lines[line], ref.mnemocode, start, length))
            continue;
        marks.push_back({line, start, length,
                         ref.why == UnresolvedWhy::RefusedFileName ? MarkKind::RefusedFileName
                                                                   : MarkKind::MissingLibrary,
                         ref.mnemocode});
    }
    for (const MacroLeft& macro : MacrosLeft(lines, List_EnvVars))
        marks.push_back(
            {macro.line, macro.start, macro.length, MarkKind::UnknownVariable, macro.name});
    // Stable, so marks with equal line and start keep references before variables.
    std::stable_sort(marks.begin(), marks.end(), [](const TextMark& a, const TextMark& b) {
        return a.line != b.line ? a.line < b.line : a.start < b.start;
    });
    return marks;
}

} // namespace tv
