#include "core/macros_left.h"

#include "core/strings.h"

#include <QSet>

namespace tv {
namespace {

bool isNameUnit(QChar c) {
    return c.unicode() > 0x20 && c != u'$' && c != u'(' && c != u')';
}

// The variables' trimmed names, upper-cased: two names are the same without regard to letter
// case exactly when their upper-cased forms are equal.
QSet<QString> variableNames(const LineList* List_EnvVars) {
    QSet<QString> names;
    for (qsizetype i = 0; List_EnvVars && i < List_EnvVars->count(); ++i) {
        const QString name = Trim(List_EnvVars->nameOf(i));
        if (!name.isEmpty())
            names.insert(UpperCase(name));
    }
    return names;
}

} // namespace

std::vector<MacroLeft> MacrosLeft(const QStringList& lines, const LineList* List_EnvVars) {
    const QSet<QString> variables = variableNames(List_EnvVars);
    std::vector<MacroLeft> left;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        const QStringView text = lines[line];
        for (qsizetype at = IndexOfUnit(text, u'$', 0); at >= 0;
             at = IndexOfUnit(text, u'$', at + 1)) {
            if (at + 1 >= text.size() || text[at + 1] != u'(')
                continue;
            // A name stops at the first unit it cannot hold, a "$" among them, so no unit is
            // looked at twice however many "$(" a line holds.
            qsizetype close = at + 2;
            while (close < text.size() && isNameUnit(text[close]))
                ++close;
            if (close == at + 2 || close == text.size() || text[close] != u')')
                continue;
            const QStringView name = text.sliced(at + 2, close - at - 2);
            if (!variables.contains(UpperCase(name.toString())))
                left.push_back({line, at, close - at + 1, name.toString()});
        }
    }
    return left;
}

} // namespace tv
