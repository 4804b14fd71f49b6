/*
 * Reads the executable's path from the /proc/self/exe link.
 */
#include "core/exe_path.h"

#include <climits>
#include <unistd.h>

namespace tv {

QByteArray ExeFilePathBytes() {
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    // readlink truncates silently, so a completely filled buffer counts as unknown.
    if (length <= 0 || length >= path.size())
        return QByteArray();
    path.truncate(length);
    return path;
}

} // namespace tv
