// Path-macro expansion: "$(Name)" replaced by the trimmed value of the path variable Name.

#include "core/env_vars.h"
#include "core/strings.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace tv {
namespace {

// One path macro to replace: "$(" name ")" and its trimmed value, in list order.
struct Macro {
    QString search;
    QString value;
};

std::vector<Macro> macrosOf(const LineList& list) {
    std::vector<Macro> macros;
    for (qsizetype i = 0; i < list.count(); ++i) {
        const QString vn = Trim(list.nameOf(i));
        if (vn.isEmpty())
            continue;
        // Looked up by the trimmed name: the first line of that name decides.
        const QString vv = Trim(list.valueOf(vn));
        if (!vv.isEmpty())
            macros.push_back({QStringLiteral("$(") + vn + u')', vv});
    }
    return macros;
}

// The macros applied one after the other, each to the text as the earlier ones left it.
QString expandOneByOne(QString text, const std::vector<Macro>& macros) {
    for (const Macro& m : macros)
        text = Replace_In_String(text, m.search, m.value, true);
    return text;
}

// Applying the macros one after the other equals replacing all of them in one scan when no
// value brings a "$" (so no value starts a macro) and no name holds "$" or ")" (so two
// occurrences never overlap and at most one macro matches at a "$").
bool onePassIsExact(const std::vector<Macro>& macros) {
    return std::none_of(macros.begin(), macros.end(), [](const Macro& m) {
        const QStringView name = QStringView(m.search).sliced(2, m.search.size() - 3);
        return m.value.contains(u'$') || name.contains(u'$') || name.contains(u')');
    });
}

// Drops a macro equal to an earlier one but for letter case: the earlier one has left nothing
// for it, and its value is the same.
std::vector<Macro> distinct(const std::vector<Macro>& macros) {
    std::vector<Macro> out;
    for (const Macro& m : macros) {
        if (std::none_of(out.begin(), out.end(),
                         [&](const Macro& k) { return SameText(k.search, m.search); }))
            out.push_back({UpperCase(m.search), m.value});
    }
    return out;
}

// Appends with geometric growth: QString grows a reserved string one append at a time.
void appendGrowing(QString& out, QStringView part) {
    if (out.size() + part.size() > out.capacity())
        out.reserve(std::max(out.capacity() * 2, out.size() + part.size()));
    out.append(part);
}

qsizetype longestSearch(const std::vector<Macro>& macros) {
    qsizetype longest = 0;
    for (const Macro& m : macros)
        longest = std::max(longest, m.search.size());
    return longest;
}

// A value put in at `at` could complete a macro whose start stands shortly before it (the
// "$(" of "$($(A))", say): replacing one by one would then expand it, one scan would not.
bool mayCompleteAMacro(QStringView text, qsizetype at, const std::vector<Macro>& macros) {
    const qsizetype longest = longestSearch(macros);
    for (qsizetype d = at - 1; d >= 0 && at - d < longest; --d) {
        if (text[d] == u')')
            return false; // no name holds ")": nothing before it can still be a macro's start
        if (text[d] != u'$')
            continue;
        const QStringView before = text.sliced(d, at - d);
        const bool startsOne = std::any_of(macros.begin(), macros.end(), [&](const Macro& m) {
            return before.size() < m.search.size() &&
                   SameText(before, QStringView(m.search).first(before.size()));
        });
        if (startsOne)
            return true;
    }
    return false;
}

// All macros in one scan; nothing when a replacement could complete another macro.
std::optional<QString> expandInOnePass(const QString& sScript, const std::vector<Macro>& macros) {
    const QStringView text(sScript);
    QString out;
    qsizetype done = 0;
    for (qsizetype at = IndexOfUnit(text, u'$', 0); at >= 0; at = IndexOfUnit(text, u'$', at)) {
        const QStringView rest = text.sliced(at);
        const auto m = rest.size() < 2 || rest[1] != u'('
                           ? macros.end()
                           : std::find_if(macros.begin(), macros.end(), [&](const Macro& k) {
                                 return StartsWithUpper(rest, k.search);
                             });
        if (m == macros.end()) {
            ++at;
            continue;
        }
        if (mayCompleteAMacro(text, at, macros))
            return std::nullopt;
        if (out.isNull())
            out.reserve(sScript.size() + sScript.size() / 4);
        appendGrowing(out, text.sliced(done, at - done));
        appendGrowing(out, m->value);
        done = at = at + m->search.size();
    }
    if (out.isNull())
        return sScript;
    appendGrowing(out, text.sliced(done));
    return out;
}

} // namespace

QString tarvBase_Main_Script_EnvVars_Prepare(const QString& sScript, const LineList* List_EnvVars) {
    if (!List_EnvVars || List_EnvVars->count() == 0)
        return QString();
    const std::vector<Macro> macros = macrosOf(*List_EnvVars);
    if (macros.empty())
        return sScript;
    if (onePassIsExact(macros)) {
        if (auto result = expandInOnePass(sScript, distinct(macros)))
            return *result;
    }
    return expandOneByOne(sScript, macros);
}

} // namespace tv
