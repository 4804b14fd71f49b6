#pragma once

// Where a parse's result still depends on something it could not resolve, for the result pane
// to mark.

#include "core/line_list.h"
#include "core/mnemo.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tv {

enum class MarkKind {
    MissingLibrary,  // the store holds no library script of that name, or only a blank one
    RefusedFileName, // the name may not name a file in the library folder
    UnknownVariable, // a $(Name) that no path variable names
};

// A stretch of one line of the result: line from 0, start and length in UTF-16 code units.
struct TextMark {
    qsizetype line = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    MarkKind kind = MarkKind::UnknownVariable;
    QString name; // the mnemocode or the variable's name
};

// The marks for the final lines of a parse, in text order: for each unresolved reference of the
// walk (none given on the file-system tab), the rewritten "<mnemocode>.pas" on its line, or the
// reference itself where the rewrite left it (blanks inside its braces); and every $(Name) left
// that no line of List_EnvVars names (MacrosLeft).
std::vector<TextMark> UnresolvedMarks(const QStringList& lines, const WalkResult* walk,
                                      const LineList* List_EnvVars);

} // namespace tv
