#include "core/safe_file.h"

#include "core/error.h"
#include "core/windows_text.h"

#include <algorithm>
#include <io.h>
#include <windows.h>

namespace tv {
namespace {

constexpr int TemporaryAttempts = 64;

thread_local FlushBatch* activeBatch = nullptr;

// Handles are kept where the POSIX build keeps descriptors: Windows gives handles that fit in
// 32 bits, so that 32- and 64-bit processes can share them.
int asInt(HANDLE h) {
    return int(intptr_t(h));
}
HANDLE asHandle(int h) {
    return HANDLE(intptr_t(h));
}

Error cannotCreate(const QString& path, DWORD error) {
    return Error(
        QStringLiteral("Cannot create file \"%1\". %2").arg(path, WindowsErrorText(error)));
}

Error writeFailed(const QString& path, DWORD error) {
    return Error(QStringLiteral("Stream write error"),
                 QStringLiteral("Cannot write file \"%1\". %2").arg(path, WindowsErrorText(error)));
}

qsizetype lastDelim(const QString& path) {
    return std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
}

} // namespace

bool WriteAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const int written = _write(fd, data, unsigned(std::min<qsizetype>(left, 1 << 30)));
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

ReplacingFile::ReplacingFile(const QString& path) : path_(path) {
    const qsizetype slash = lastDelim(path);
    name_ = path.mid(slash + 1).toUtf8();
    if (name_.isEmpty())
        throw cannotCreate(path, ERROR_INVALID_NAME);
    const QString folder = path.left(slash + 1);
    // A new hidden file beside the target, never opened through a link, that others may read
    // and rename or delete along with us (so that it can be renamed while it is open).
    for (int attempt = 0; attempt < TemporaryAttempts && temporary_.isEmpty(); ++attempt) {
        const QByteArray name = ReplacingTemporaryName();
        const HANDLE h = CreateFileW(WidePath(folder + QString::fromUtf8(name)).c_str(),
                                     GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                     nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            fd_ = asInt(h);
            temporary_ = name;
        } else if (GetLastError() != ERROR_FILE_EXISTS) {
            throw cannotCreate(path, GetLastError());
        }
    }
    if (temporary_.isEmpty())
        throw cannotCreate(path, ERROR_FILE_EXISTS);
}

ReplacingFile::~ReplacingFile() {
    if (fd_ != -1)
        CloseHandle(asHandle(fd_));
    if (!committed_ && !temporary_.isEmpty()) {
        const QString folder = path_.left(lastDelim(path_) + 1);
        DeleteFileW(WidePath(folder + QString::fromUtf8(temporary_)).c_str());
    }
}

void ReplacingFile::write(QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        DWORD written = 0;
        if (!WriteFile(asHandle(fd_), data, DWORD(std::min<qsizetype>(left, 1 << 30)), &written,
                       nullptr))
            throw writeFailed(path_, GetLastError());
        data += written;
        left -= written;
    }
}

void ReplacingFile::commit() {
    const HANDLE h = asHandle(fd_);
    FlushBatch* const batch = FlushBatch::active();
    if (!batch && !FlushFileBuffers(h))
        throw writeFailed(path_, GetLastError());
    takeOverReplaced();
    // Hidden only while it is incomplete.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
    // Closed before the rename: a file still open could not be replaced by a later one.
    CloseHandle(h);
    fd_ = -1;
    const QString folder = path_.left(lastDelim(path_) + 1);
    // One step: whatever stands at the name (a file, a link, a junction) is replaced, not
    // written through.
    if (!MoveFileExW(WidePath(folder + QString::fromUtf8(temporary_)).c_str(),
                     WidePath(path_).c_str(), MOVEFILE_REPLACE_EXISTING))
        throw cannotCreate(path_, GetLastError());
    committed_ = true;
    if (batch)
        batch->writtenAt(path_);
}

void ReplacingFile::takeOverReplaced() {
    const std::wstring target = WidePath(path_);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return; // nothing there, or a link that is replaced without being followed
    // A file the user may not write is refused, as writing it in place would be.
    const HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED)
            throw cannotCreate(path_, error);
        return; // held open by another program, say: the rename says what it makes of that
    }
    CloseHandle(h);
}

// The POSIX build names an open file by its descriptor; nothing here calls these.
int ReplacingFile::linkAt(const QByteArray&) const {
    return -1;
}
bool ReplacingFile::linkTemporary() {
    return false;
}

FlushBatch::FlushBatch() : outer_(activeBatch) {
    activeBatch = this;
}

FlushBatch::~FlushBatch() {
    flushAll();
    activeBatch = outer_;
}

FlushBatch* FlushBatch::active() {
    return activeBatch;
}

int FlushBatch::folder(const QByteArray&) {
    return -1; // files are named by their whole paths here
}

void FlushBatch::written(int, int) {} // files are closed here: writtenAt() takes them

void FlushBatch::writtenAt(const QString& path) {
    const QByteArray key = path.toUtf8();
    for (const Folder& f : folders_)
        if (f.path == key)
            return;
    folders_.push_back({key, -1, false});
}

bool FlushBatch::track(int) {
    return false;
}

bool FlushBatch::flushAll() {
    // Any handle open for writing flushes what the system holds of the file. One gone since
    // (removed by the run or by someone else) has nothing left to flush.
    bool flushed = true;
    for (const Folder& f : folders_) {
        const HANDLE h = CreateFileW(WidePath(QString::fromUtf8(f.path)).c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        flushed = FlushFileBuffers(h) && flushed;
        CloseHandle(h);
    }
    folders_.clear();
    return flushed;
}

void FlushBatch::flush() {
    if (!flushAll())
        throw Error(QStringLiteral("Stream write error"));
}

} // namespace tv
