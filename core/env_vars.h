#pragma once

// The path variables ($(Name) macros): their default lines, their binding at start-up, and the
// library directory they name.

#include "core/folders.h"
#include "core/line_list.h"

#include <QString>
#include <QStringList>

namespace tv {

// The default path variable lines: App_Dir, Scr_Dir and Lib_Dir.
QStringList EnvVars_Defaults();

// Sets MainDir to the folder of exeFilePath, binds App_Dir in the list to it and creates the
// library directory (its result is not acted on). exeFilePath is a seam for tests. A path that
// is empty or not absolute changes nothing and creates nothing.
void EnvVars_Init(LineList& List_EnvVars, const QString& exeFilePath = ExeFilePath());

// Trimmed App_Dir + Scr_Dir + Lib_Dir; empty for an absent or empty list.
QString DirName_from_List_EnvVars(const LineList* List_EnvVars);

} // namespace tv
