/*
 * Implements the path and folder helpers with direct POSIX calls, passing each path as UTF-8 and
 * reporting a failed call only as false.
 */
#include "core/folders.h"

#include <sys/stat.h>
#include <unistd.h>

namespace tv {

bool DirExists(const QString& path) {
    struct stat st;
    // stat follows links, so a link to a folder counts as one.
    return ::stat(path.toUtf8().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeOneFolder(const QString& path) {
    return ::mkdir(path.toUtf8().constData(), 0777) == 0;
}

qsizetype FolderRootLength(const QString&) {
    return 0;
}

bool IsAbsolutePath(const QString& path) {
    return path.startsWith(PathDelim);
}

bool RemoveFile(const QString& path) {
    return ::unlink(path.toUtf8().constData()) == 0;
}

QString NativeSeparators(const QString& path) {
    return path;
}

} // namespace tv
