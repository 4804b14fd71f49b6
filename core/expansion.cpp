#include "core/expansion.h"

#include "core/strings.h"
#include "core/text_builder.h"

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

qsizetype longestSearch(const std::vector<Macro>& macros) {
    qsizetype longest = 0;
    for (const Macro& m : macros)
        longest = std::max(longest, m.search.size());
    return longest;
}

// A value put in at `at` could complete a macro whose start stands shortly before it (the
// "$(" of "$($(A))", say): replacing one by one would then expand it, one scan would not.
// `longest` is the length of the longest search.
bool mayCompleteAMacro(QStringView text, qsizetype at, const std::vector<Macro>& macros,
                       qsizetype longest) {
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

// The macro whose "$(" name ")" stands at `at` (the "$" is there), or null.
const Macro* macroAt(QStringView text, qsizetype at, const std::vector<Macro>& macros,
                     const char16_t* upper) {
    if (at + 1 >= text.size() || text[at + 1] != u'(')
        return nullptr;
    const char16_t* t = text.utf16() + at;
    for (const Macro& m : macros) {
        if (at + m.search.size() > text.size())
            continue;
        const char16_t* s = QStringView(m.search).utf16();
        qsizetype k = 2;
        while (k < m.search.size() && upper[t[k]] == s[k])
            ++k;
        if (k == m.search.size())
            return &m;
    }
    return nullptr;
}

// All macros (upper-cased searches) in one scan; nothing when a replacement could complete
// another macro.
std::optional<QString> expandInOnePass(const QString& sScript, const std::vector<Macro>& macros) {
    const QStringView text(sScript);
    const char16_t* upper = UpperTable();
    const qsizetype longest = longestSearch(macros);
    std::optional<TextBuilder> out;
    qsizetype done = 0;
    for (qsizetype at = IndexOfUnit(text, u'$', 0); at >= 0; at = IndexOfUnit(text, u'$', at)) {
        const Macro* m = macroAt(text, at, macros, upper);
        if (!m) {
            ++at;
            continue;
        }
        if (mayCompleteAMacro(text, at, macros, longest))
            return std::nullopt;
        if (!out)
            out.emplace(sScript.size() + sScript.size() / 4);
        out->append(text.sliced(done, at - done));
        out->append(m->value);
        done = at = at + m->search.size();
    }
    if (!out)
        return sScript;
    out->append(text.sliced(done));
    return out->take();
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

bool tarvBase_Main_Script_EnvVars_Prepare(LineList* scrText, const LineList* List_EnvVars) {
    if (!scrText || scrText->count() == 0)
        return false;
    if (List_EnvVars && List_EnvVars->count() > 0)
        scrText->setText(tarvBase_Main_Script_EnvVars_Prepare(scrText->text(), List_EnvVars));
    return true;
}

} // namespace tv
