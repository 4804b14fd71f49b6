#pragma once

// Folders: the path separator, the program's own folder and executable, and making and testing
// folders on disk.

#include <QString>

namespace tv {

// The separator of folders on this platform.
#ifdef _WIN32
inline constexpr QChar PathDelim = u'\\';
#else
inline constexpr QChar PathDelim = u'/';
#endif

// The program's folder with its trailing separator; empty until EnvVars_Init sets it.
const QString& MainDir();

// Sets MainDir to the folder of exeFilePath, trailing separator kept: EnvVars_Init's first step.
void SetMainDir(const QString& exeFilePath);

// The real path of the running executable; empty when it is unknown or not valid UTF-8.
QString ExeFilePath();

// Creates the folder and its missing parents; true when a folder exists there afterwards.
bool Dir_Create(const QString& DirName);

// True when a folder (or a symbolic link to one) exists at path.
bool DirExists(const QString& path);

} // namespace tv
