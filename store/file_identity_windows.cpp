#include "store/file_identity.h"

#include "core/windows_text.h"

#include <QString>
#include <windows.h>

namespace tv::store {

namespace {

// Opened with no access at all, so that a file held open by anyone can be looked at.
FileIdentity identity(const QByteArray& path, DWORD flags) {
    const HANDLE h = CreateFileW(WidePath(QString::fromUtf8(path)).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!known)
        return {};
    return {true, quint64(info.dwVolumeSerialNumber),
            quint64(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
}

} // namespace

FileIdentity IdentityOf(const QByteArray& path) {
    return identity(path, 0);
}

FileIdentity EntryIdentityOf(const QByteArray& path) {
    return identity(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

} // namespace tv::store
