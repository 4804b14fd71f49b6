// Path-macro expansion: the one-scan algorithm, where it is used, must give exactly what
// applying the list's lines one after the other gives, and the line-list form the same text.

#include "core/error.h"
#include "core/expansion.h"
#include "core/strings.h"
#include "fuzz/fuzz_input.h"

#include <optional>

namespace {

// Small, so that variables naming each other reach it within a run; the rule is the same at any
// size.
constexpr qsizetype Limit = 1 << 16;

// The rule itself: each line's variable replaced in turn; nothing once a step that lengthens the
// text would make it longer than Limit.
std::optional<QString> lineByLine(QString text, const tv::LineList& vars) {
    for (qsizetype i = 0; i < vars.count(); ++i) {
        const QString vn = tv::Trim(vars.nameOf(i));
        const QString vv = vn.isEmpty() ? QString() : tv::Trim(vars.valueOf(vn));
        if (vv.isEmpty())
            continue;
        const QString search = "$(" + vn + ")";
        const qsizetype grows = vv.size() - search.size();
        if (grows > 0) {
            const qsizetype count = tv::Count_In_String(text, search, true);
            if (count > 0 && text.size() + count * grows > Limit)
                return std::nullopt;
        }
        text = tv::Replace_In_String(text, search, vv, true);
    }
    return text;
}

std::optional<QString> expanded(const QString& text, const tv::LineList& vars) {
    try {
        return tv::tarvBase_Main_Script_EnvVars_Prepare(text, &vars, Limit);
    } catch (const tv::Error&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList parts = tvfuzz::PartsOf(data, size);
    if (parts.size() < 2)
        return 0;
    const tv::LineList vars(tv::LineList::split(parts[0]));
    const QString& text = parts[1];
    if (vars.count() == 0)
        return 0;
    FUZZ_CHECK(expanded(text, vars) == lineByLine(text, vars));

    tv::LineList script(tv::LineList::split(text));
    if (script.count() == 0)
        return 0;
    const QString joined = script.text();
    const std::optional<QString> expected = lineByLine(joined, vars);
    try {
        tv::tarvBase_Main_Script_EnvVars_Prepare(&script, &vars, Limit);
    } catch (const tv::Error&) {
        FUZZ_CHECK(!expected && script.text() == joined); // nothing changed
        return 0;
    }
    FUZZ_CHECK(expected && script.text() == tv::LineList::join(tv::LineList::split(*expected)));
    return 0;
}
