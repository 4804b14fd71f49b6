#include "core/macros_left.h"

#include "core/strings.h"

namespace tv {
namespace {

bool isMacroName(QStringView name) {
    if (name.isEmpty())
        return false;
    for (QChar c : name)
        if (c.unicode() <= 0x20 || c == u'$' || c == u'(' || c == u')')
            return false;
    return true;
}

QStringList variableNames(const LineList* List_EnvVars) {
    QStringList names;
    for (qsizetype i = 0; List_EnvVars && i < List_EnvVars->count(); ++i) {
        const QString name = Trim(List_EnvVars->nameOf(i));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

bool isVariable(QStringView name, const QStringList& variables) {
    for (const QString& variable : variables)
        if (SameText(variable, name))
            return true;
    return false;
}

} // namespace

std::vector<MacroLeft> MacrosLeft(const QStringList& lines, const LineList* List_EnvVars) {
    const QStringList variables = variableNames(List_EnvVars);
    std::vector<MacroLeft> left;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QStringView text = lines[line];
        for (qsizetype at = IndexOfUnit(text, u'$', 0); at >= 0;
             at = IndexOfUnit(text, u'$', at + 1)) {
            if (at + 1 >= text.size() || text[at + 1] != u'(')
                continue;
            const qsizetype close = text.indexOf(u')', at + 2);
            if (close < 0)
                break; // no ")" further on this line
            const QStringView name = text.sliced(at + 2, close - at - 2);
            if (isMacroName(name) && !isVariable(name, variables))
                left.push_back({line, at, close - at + 1, name.toString()});
        }
    }
    return left;
}

} // namespace tv
