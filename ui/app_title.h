#pragma once

#include <QString>

namespace tv {

// The application title from the executable's path: the file name without its folder, cut
// before its first dot, every character after the first lower-cased ("TRELVANE.exe" gives
// "Trelvane"). It captions the message box and the error box.
QString ApplicationTitle(const QString& exeFilePath);

} // namespace tv
