#include "core/exe_path.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace tv {

QByteArray ExeFilePathBytes() {
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (length <= 0 || length >= path.size())
        return QByteArray();
    path.truncate(length);
    return path;
}

std::optional<QString> ProgramFolderEncodingError(const QByteArray& exePath) {
    const QByteArray folder = exePath.left(std::max<qsizetype>(exePath.lastIndexOf('/'), 1));
    if (IsValidUtf8(folder))
        return std::nullopt;
    return QStringLiteral("Ошибка! Имя папки программы не в кодировке UTF-8: \"%1\"")
        .arg(EscapeNonUtf8(folder));
}

} // namespace tv
