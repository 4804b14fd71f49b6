#pragma once

// Path-macro expansion: every "$(Name)" in a script replaced by the trimmed value of the path
// variable Name, the variables applied one after the other in list order.
//
// Two algorithms give it: replacing one variable after the other, which is the rule itself, and
// one scan over the text, faster on large texts and used only where it provably gives the same.
// EnvVars.ExpansionEqualsLineByLineReplacement (tests/env_vars_test.cpp) and the fuzz target
// expansion_fuzz check them against each other on random lists and texts; core_bench checks its
// output against sed and perl replacing one variable after the other.

#include "core/line_list.h"

#include <QString>
#include <memory>

namespace tv {

// The longest text a step of the expansion may make, in UTF-16 code units (512 MiB of text).
// Variables whose values name each other ("V1=$(V2)$(V2)", "V2=$(V3)$(V3)", ...) double the text
// at every step; past this bound the expansion stops with an error instead of exhausting memory.
inline constexpr qsizetype ExpansionLimit = qsizetype(1) << 28;

// The path macros of one list of variables, prepared once for the many texts of a run.
class PathMacros {
public:
    explicit PathMacros(const LineList& list);
    ~PathMacros();
    PathMacros(const PathMacros&) = delete;
    PathMacros& operator=(const PathMacros&) = delete;

    // sScript with its path macros expanded, in list order; sScript itself when the list makes
    // none. Raises as tarvBase_Main_Script_EnvVars_Prepare does.
    QString expand(const QString& sScript, qsizetype limit = ExpansionLimit) const;
    // Expands lines in place, as the text they join to; nothing for no lines or for a list
    // without lines.
    void expand(LineList& lines, qsizetype limit = ExpansionLimit) const;
    // Whether no macro and no value holds a CR or LF: expanding then keeps every line break as
    // it was, and text in joined form stays in it.
    bool keepsLineBreaks() const;

private:
    struct Prepared;
    std::unique_ptr<const Prepared> prepared_;
};

// Expands the path macros of sScript by the list, in list order. Empty for an absent or
// empty list. Raises tv::Error, changing nothing, when a variable's step would make the text
// longer than limit.
QString tarvBase_Main_Script_EnvVars_Prepare(const QString& sScript, const LineList* List_EnvVars,
                                             qsizetype limit = ExpansionLimit);
// Expands scrText in place; false only when scrText is absent or empty. Raises as above.
bool tarvBase_Main_Script_EnvVars_Prepare(LineList* scrText, const LineList* List_EnvVars,
                                          qsizetype limit = ExpansionLimit);

// The error the expansion raises past limit.
QString ExpansionTooLongText(qsizetype limit);

} // namespace tv
