#pragma once

// The program folder, the path variables and the store as the options give them.

#include "cli/options.h"
#include "core/line_list.h"
#include "store/script_store.h"

#include <QString>

namespace tv::cli {

// --program-dir, else the executable's folder; absolute, with exactly one trailing "/".
QString ProgramFolder(const Options& o);

// The default path variables with App_Dir bound to the program folder, then each --var in turn
// (an empty value removes the variable, as the list's rule does).
void SetUpPathVariables(LineList& vars, const Options& o);

// --store, else "Trelvane.db" in the program folder.
QString StorePath(const Options& o);

// Makes store open the store file read-only, never creating it.
void UseStoreFile(store::ScriptStore& store, const QString& path);

} // namespace tv::cli
