/*
 * Reads a disk file whole into memory and reports each failure as Windows words it. The path is
 * opened once, and the attributes, size and contents are all taken from that handle, so they
 * describe the same file. The size is tested before any reading and again with each chunk, as the
 * file is opened shared and others may write to it.
 */
#include "core/script_file.h"

#include "core/windows_text.h"

#include <windows.h>

namespace tv {
namespace {

// Closes the handle on every way out.
class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        // CreateFileW reports failure with this value, not with a null handle.
        if (h_ != INVALID_HANDLE_VALUE)
            CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

} // namespace

std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason, qint64 maxBytes) {
    // Opened as a folder would be too, so that one is told apart by what it is.
    const FileHandle file(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        // Taken before any other call can replace the thread's last error.
        reason = WindowsErrorText(GetLastError());
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.get(), &info)) {
        reason = WindowsErrorText(GetLastError());
        return std::nullopt;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        GetFileType(file.get()) != FILE_TYPE_DISK) {
        reason = WindowsErrorText((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                      ? ERROR_DIRECTORY
                                      : ERROR_INVALID_FUNCTION);
        return std::nullopt;
    }
    // The high half is widened before the shift, which binds tighter than the "|": halves 1 and 5
    // give 4294967301.
    const qint64 size = qint64(info.nFileSizeHigh) << 32 | info.nFileSizeLow;
    if (size > maxBytes) {
        reason = QStringLiteral("%1 (%2 bytes; a script file may hold at most %3)")
                     .arg(WindowsErrorText(ERROR_FILE_TOO_LARGE), QString::number(size),
                          QString::number(maxBytes));
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
            reason = WindowsErrorText(GetLastError());
            return std::nullopt;
        }
        // A successful read of no bytes is the end of the file.
        if (got == 0)
            return bytes;
        // The sum is made in 64 bits and tested before appending, so bytes never holds more than
        // maxBytes.
        if (bytes.size() + qint64(got) > maxBytes) { // grew while it was read
            reason = WindowsErrorText(ERROR_FILE_TOO_LARGE);
            return std::nullopt;
        }
        bytes.append(chunk, qsizetype(got));
    }
}

} // namespace tv
