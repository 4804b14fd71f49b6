/*
 * Makes links and sets file sizes through the Win32 API, with UTF-8 paths turned into wide ones
 * first. What has no counterpart here, such as FIFOs, permission bits and file-size limits,
 * reports false or no value.
 */
#include "tests/test_platform.h"

#include "core/windows_text.h"

#include <QString>
#include <windows.h>

namespace tvtest {
namespace {

std::wstring wide(const QByteArray& path) {
    return tv::WidePath(QString::fromUtf8(path));
}

} // namespace

bool MakeSymlink(const QByteArray& target, const QByteArray& link) {
    // Windows fixes at creation whether a symbolic link stands for a file or a folder, so the
    // target is looked up first. INVALID_FILE_ATTRIBUTES has all bits set and would pass the
    // folder test, hence the second comparison.
    const DWORD folder = (GetFileAttributesW(wide(target).c_str()) & FILE_ATTRIBUTE_DIRECTORY) &&
                                 GetFileAttributesW(wide(target).c_str()) != INVALID_FILE_ATTRIBUTES
                             ? SYMBOLIC_LINK_FLAG_DIRECTORY
                             : 0;
    // The link stores this text as its target, so the separators have to be the system's own.
    const std::wstring to = QString::fromUtf8(target).replace(u'/', u'\\').toStdWString();
    return CreateSymbolicLinkW(wide(link).c_str(), to.c_str(),
                               folder | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0;
}

bool MakeHardLink(const QByteArray& existing, const QByteArray& link) {
    return CreateHardLinkW(wide(link).c_str(), wide(existing).c_str(), nullptr) != 0;
}

bool MakeFifo(const QByteArray&) {
    return false; // Windows has no FIFO in its file system
}

bool SetFileSize(const QByteArray& path, qint64 size) {
    // OPEN_EXISTING makes a missing file a failure instead of creating it.
    const HANDLE h =
        CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER at{};
    at.QuadPart = size;
    // SetEndOfFile cuts or extends the file at the current position, so the pointer has to move
    // first.
    const bool ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
    CloseHandle(h);
    return ok;
}

bool SetPermissions(const QByteArray&, unsigned) {
    return false; // access is by ACL here, not by permission bits
}

std::optional<unsigned> PermissionsOf(const QByteArray&) {
    return std::nullopt;
}

bool LimitOwnFileSize(qint64) {
    return false; // no per-process file-size limit
}

bool LimitChildFileSize(QProcess&, qint64) {
    return false;
}

} // namespace tvtest
