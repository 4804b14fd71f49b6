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

// The rest is what each system does its own way (folders_posix.cpp, folders_windows.cpp).

// True when a folder (or a symbolic link to one, or on Windows a junction) exists at path.
bool DirExists(const QString& path);

// Creates the one folder at path, its parent existing; false when the system refuses.
bool MakeOneFolder(const QString& path);

// The length of the part of path above which no folder is made: 0 where "/" is the one root;
// on Windows the drive ("C:") or the share ("\\server\share").
qsizetype FolderRootLength(const QString& path);

// Removes the file (or the link itself) at path; false when the system refuses.
bool RemoveFile(const QString& path);

// The path with the system's own separator: Windows takes "/" too, and Qt gives it so.
QString NativeSeparators(const QString& path);

// True when path names a file from a root rather than from the current folder.
bool IsAbsolutePath(const QString& path);

} // namespace tv
