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

namespace tv {

// Expands the path macros of sScript by the list, in list order. Empty for an absent or
// empty list.
QString tarvBase_Main_Script_EnvVars_Prepare(const QString& sScript, const LineList* List_EnvVars);
// Expands scrText in place; false only when scrText is absent or empty.
bool tarvBase_Main_Script_EnvVars_Prepare(LineList* scrText, const LineList* List_EnvVars);

} // namespace tv
