#pragma once

// Path macros that expansion cannot fill: their variable is not in the list.

#include "core/line_list.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tv {

// One $(Name) in a text: line from 0, start the index of its "$" in that line, length up to
// and including its ")".
struct MacroLeft {
    qsizetype line = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    QString name;
};

// Every $(Name) in lines whose name no line of List_EnvVars names (its name trimmed, compared
// without regard to letter case); an absent list names none. A macro's name is not empty and
// holds no code unit <= U+0020, "$", "(" or ")", so "$( App_Dir )" is no macro at all.
std::vector<MacroLeft> MacrosLeft(const QStringList& lines, const LineList* List_EnvVars);

} // namespace tv
