#pragma once

// Text at the Windows API's edge: paths go in as UTF-16 (never through a narrow-character
// call, which would pass them through the ANSI code page), and the system's messages come out
// as they are worded for the user.

#include <QString>
#include <string>

namespace tv {

// The path for a wide-character call: separators as Windows writes them, and the long-path
// prefix on an absolute path, so that a deep library folder is no failure.
std::wstring WidePath(const QString& path);

// The system's description of an error code (a GetLastError value), without its line end.
QString WindowsErrorText(unsigned long code);

} // namespace tv
