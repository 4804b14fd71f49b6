#pragma once

// The running program's own path, taken from the system as bytes.
//
// File names are decoded as UTF-8 whatever the locale, so a program folder whose name is not
// valid UTF-8 has no faithful QString: the program refuses to run from it rather than guess.
// Windows names files in UTF-16, where the same holds for a name with an unpaired surrogate.

#include "core/utf8.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace tv {

// The executable's real path as the system gives it (links resolved, where the system
// resolves them; UTF-8 of its UTF-16 on Windows); empty when unknown.
QByteArray ExeFilePathBytes();

// The message shown when the folder of exePath (an absolute path) is not valid UTF-8, naming the
// folder; nullopt when the folder can be used.
std::optional<QString> ProgramFolderEncodingError(const QByteArray& exePath);

} // namespace tv
