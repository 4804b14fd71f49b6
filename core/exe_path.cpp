/*
 * Checks the program folder's name as raw bytes, before decoding can alter it.
 */
#include "core/exe_path.h"

#include "core/folders.h"

#include <algorithm>

namespace tv {

std::optional<QString> ProgramFolderEncodingError(const QByteArray& exePath) {
    const char delim = char(PathDelim.unicode());
    // Keeps at least one byte, so "/prog" gives "/", not an empty folder.
    const QByteArray folder = exePath.left(std::max<qsizetype>(exePath.lastIndexOf(delim), 1));
    if (IsValidUtf8(folder))
        return std::nullopt;
    return QStringLiteral("Ошибка! Имя папки программы не в кодировке UTF-8: \"%1\"")
        .arg(EscapeNonUtf8(folder));
}

} // namespace tv
