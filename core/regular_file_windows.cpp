/*
 * Opens a path and sorts what stands there into regular file, link, folder or other, keeping a
 * descriptor only for a regular file. The constructor settles status, size and error once; read()
 * and reason() work from what it left, and the destructor closes the descriptor.
 */
#include "core/regular_file.h"

#include "core/error.h"
#include "core/windows_text.h"

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tv {

RegularFile::RegularFile(const QString& path) : path_(path) {
    // The name itself is opened, not what a link or junction there names; a folder opens too,
    // so that it can be told apart from a missing file.
    const HANDLE h =
        CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        error_ = int(GetLastError());
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        error_ = int(GetLastError());
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Tested before the folder attribute, which a junction carries as well.
        status_ = Status::Link;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        status_ = Status::Folder;
    } else if (GetFileType(h) != FILE_TYPE_DISK) {
        status_ = Status::Special;
    } else {
        // On success the descriptor owns the handle: the return below must skip CloseHandle(), and
        // _close() later ends both.
        fd_ = _open_osfhandle(intptr_t(h), _O_RDONLY | _O_BINARY);
        if (fd_ >= 0) {
            status_ = Status::Opened;
            // Widened before the shift, as the halves are 32 bits each: high 1 and low 5 give
            // 4294967301.
            size_ = qint64(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
            return;
        }
        error_ = ERROR_TOO_MANY_OPEN_FILES;
    }
    CloseHandle(h);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        _close(fd_);
}

QString RegularFile::reason() const {
    return WindowsErrorText(status_ == Status::Folder ? ERROR_DIRECTORY : DWORD(error_));
}

qsizetype RegularFile::read(char* buffer, qsizetype size) {
    // A file that was not opened reads as an empty one.
    if (fd_ < 0)
        return 0;
    DWORD got = 0;
    // A larger request is cut to INT_MAX, so one call may return less than asked.
    const DWORD want = DWORD(std::min<qsizetype>(size, INT_MAX));
    if (!ReadFile(HANDLE(_get_osfhandle(fd_)), buffer, want, &got, nullptr))
        throw Error(QStringLiteral("Cannot read file \"") + path_ + QStringLiteral("\". ") +
                    WindowsErrorText(GetLastError()));
    return qsizetype(got);
}

} // namespace tv
