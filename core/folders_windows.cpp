#include "core/folders.h"

#include "core/windows_text.h"

#include <windows.h>

namespace tv {

bool DirExists(const QString& path) {
    // Opened rather than looked at, so that a link or a junction is followed to what it names
    // and one that names nothing is no folder.
    const HANDLE h = CreateFileW(WidePath(path).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool folder =
        GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    return folder;
}

bool MakeOneFolder(const QString& path) {
    return CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0;
}

qsizetype FolderRootLength(const QString& path) {
    if (path.size() >= 2 && path[1] == u':')
        return 2;
    if (!path.startsWith(QStringLiteral("\\\\")))
        return 0;
    // \\server\share: the share is the root; nothing above it can be made.
    const qsizetype server = path.indexOf(PathDelim, 2);
    if (server < 0)
        return path.size();
    const qsizetype share = path.indexOf(PathDelim, server + 1);
    return share < 0 ? path.size() : share;
}

bool IsAbsolutePath(const QString& path) {
    const QString native = NativeSeparators(path.left(3));
    return (native.size() == 3 && native[0].isLetter() && native[1] == u':' &&
            native[2] == PathDelim) ||
           native.startsWith(QStringLiteral("\\\\"));
}

bool RemoveFile(const QString& path) {
    return DeleteFileW(WidePath(path).c_str()) != 0;
}

QString NativeSeparators(const QString& path) {
    return QString(path).replace(u'/', PathDelim);
}

} // namespace tv
