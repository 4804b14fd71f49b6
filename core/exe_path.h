#pragma once

// The running program's own path, taken from the kernel as bytes.
//
// File names are decoded as UTF-8 whatever the locale, so a program folder whose name is not
// valid UTF-8 has no faithful QString: the program refuses to run from it rather than guess.

#include "core/utf8.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tv {

// The executable's real path (links resolved) as the kernel gives it; empty when unknown.
QByteArray ExeFilePathBytes();

// The message shown when the folder of exePath (an absolute path) is not valid UTF-8, naming the
// folder; nullopt when the folder can be used.
std::optional<QString> ProgramFolderEncodingError(const QByteArray& exePath);

} // namespace tv
