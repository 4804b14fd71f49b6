// Path-macro expansion: the one-scan algorithm, where it is used, must give exactly what
// applying the list's lines one after the other gives, and the line-list form the same text.

#include "core/expansion.h"
#include "core/strings.h"
#include "fuzz/fuzz_input.h"

namespace {

QString lineByLine(QString text, const tv::LineList& vars) {
    for (qsizetype i = 0; i < vars.count(); ++i) {
        const QString vn = tv::Trim(vars.nameOf(i));
        const QString vv = vn.isEmpty() ? QString() : tv::Trim(vars.valueOf(vn));
        if (!vv.isEmpty())
            text = tv::Replace_In_String(text, "$(" + vn + ")", vv, true);
    }
    return text;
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
    const QString expanded = tv::tarvBase_Main_Script_EnvVars_Prepare(text, &vars);
    FUZZ_CHECK(expanded == lineByLine(text, vars));

    tv::LineList script(tv::LineList::split(text));
    if (script.count() == 0)
        return 0;
    const QString joined = script.text();
    tv::tarvBase_Main_Script_EnvVars_Prepare(&script, &vars);
    FUZZ_CHECK(script.text() == tv::LineList::join(tv::LineList::split(lineByLine(joined, vars))));
    return 0;
}
