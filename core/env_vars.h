#pragma once

// Path variables ($(Name) macros), the program's folder and the library directory.

#include "core/line_list.h"

#include <QString>
#include <QStringList>

namespace tv {

// The separator of folders on this platform.
#ifdef _WIN32
inline constexpr QChar PathDelim = u'\\';
#else
inline constexpr QChar PathDelim = u'/';
#endif

// The program's folder with its trailing separator; empty until EnvVars_Init sets it.
const QString& MainDir();

// The default path variable lines: App_Dir, Scr_Dir and Lib_Dir.
QStringList EnvVars_Defaults();

// The real path of the running executable; empty when it is unknown or not valid UTF-8.
QString ExeFilePath();

// Sets MainDir to the folder of exeFilePath, binds App_Dir in the list to it and creates the
// library directory (its result is not acted on). exeFilePath is a seam for tests. A path that
// is empty or not absolute changes nothing and creates nothing.
void EnvVars_Init(LineList& List_EnvVars, const QString& exeFilePath = ExeFilePath());

// Trimmed App_Dir + Scr_Dir + Lib_Dir; empty for an absent or empty list.
QString DirName_from_List_EnvVars(const LineList* List_EnvVars);

// Creates the folder and its missing parents; true when a folder exists there afterwards.
bool Dir_Create(const QString& DirName);

// True when a folder (or a symbolic link to one) exists at path.
bool DirExists(const QString& path);

// Expands the path macros of sScript by the list, in list order. Empty for an absent or
// empty list.
QString tarvBase_Main_Script_EnvVars_Prepare(const QString& sScript, const LineList* List_EnvVars);
// Expands scrText in place; false only when scrText is absent or empty.
bool tarvBase_Main_Script_EnvVars_Prepare(LineList* scrText, const LineList* List_EnvVars);

} // namespace tv
