#include "core/safe_file.h"

#include "core/error.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {

constexpr int TemporaryAttempts = 64;

thread_local FlushBatch* activeBatch = nullptr;

Error cannotCreate(const QString& path, int error) {
    return Error(QStringLiteral("Cannot create file \"%1\". %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

// The temporary in the folder open as folder, open for writing, or -1 with errno set.
int createTemporary(int folder, QByteArray& name) {
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        name = ReplacingTemporaryName();
        const int fd = ::openat(folder, name.constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Whether an open file can be named through /proc, as an unnamed one is named once complete.
bool linkableFds() {
    static const bool linkable = ::access("/proc/self/fd", X_OK) == 0;
    return linkable;
}

// The folder at path open for the *at calls, or -1 with errno set. Opened for reading where it
// may be, so that syncfs can take it.
int openFolder(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES)
        return fd;
    return ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

Error writeFailed(const QString& path, int error) {
    return Error(QStringLiteral("Stream write error"),
                 QStringLiteral("Cannot write file \"%1\". %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(error))));
}

} // namespace

bool WriteAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

ReplacingFile::ReplacingFile(const QString& path) : path_(path) {
    const QByteArray target = path.toUtf8();
    const qsizetype slash = target.lastIndexOf('/');
    name_ = target.mid(slash + 1);
    if (name_.isEmpty())
        throw cannotCreate(path, EISDIR);
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    FlushBatch* const batch = FlushBatch::active();
    folder_ = batch ? batch->folder(folder) : openFolder(folder);
    if (folder_ < 0)
        throw cannotCreate(path, errno);
    ownsFolder_ = !batch;
    // The file is made unnamed and named once complete: no directory entry to make, remove and
    // rename for a temporary, and no look at the name before the write. Where an open file
    // cannot be named, a named temporary stands in.
    if (linkableFds())
        fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0)
        fd_ = createTemporary(folder_, temporary_);
    if (fd_ < 0) {
        const int error = errno;
        if (ownsFolder_)
            ::close(folder_);
        throw cannotCreate(path, error);
    }
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_ && !temporary_.isEmpty())
        ::unlinkat(folder_, temporary_.constData(), 0);
    if (ownsFolder_)
        ::close(folder_);
}

void ReplacingFile::write(QByteArrayView bytes) {
    if (!WriteAll(fd_, bytes))
        throw writeFailed(path_, errno);
}

void ReplacingFile::commit() {
    FlushBatch* const batch = FlushBatch::active();
    if (!batch && ::fsync(fd_) != 0)
        throw writeFailed(path_, errno);
    if (batch)
        batch->written(fd_, folder_);
    if (temporary_.isEmpty()) {
        if (linkAt(name_) == 0) {
            committed_ = true;
            return;
        }
        // Something stands at the name: it is replaced through a named temporary.
        if (errno != EEXIST)
            throw cannotCreate(path_, errno);
        takeOverReplaced();
        if (!linkTemporary())
            throw cannotCreate(path_, errno);
    } else
        takeOverReplaced();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw writeFailed(path_, errno);
    if (::renameat(folder_, temporary_.constData(), folder_, name_.constData()) != 0)
        throw cannotCreate(path_, errno);
    committed_ = true;
}

void ReplacingFile::takeOverReplaced() {
    struct stat existing {};
    if (::fstatat(folder_, name_.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(existing.st_mode))
        return; // a link, a FIFO or a folder is replaced without being opened or followed
    // A file the user may not write is refused, as writing it in place would be.
    if (::faccessat(folder_, name_.constData(), W_OK, 0) != 0)
        throw cannotCreate(path_, errno);
    ::fchmod(fd_, existing.st_mode & 07777); // the replaced file's permissions carry over
}

int ReplacingFile::linkAt(const QByteArray& name) const {
    // The open file itself is named where the system lets its opener do so (Linux 6.10 on, or
    // with CAP_DAC_READ_SEARCH); elsewhere through its entry in /proc, which costs a walk of
    // that path. The first refusal settles it for the process.
    static std::atomic<bool> byDescriptor = true;
    if (byDescriptor.load(std::memory_order_relaxed)) {
        const int linked = ::linkat(fd_, "", folder_, name.constData(), AT_EMPTY_PATH);
        if (linked == 0 || errno != ENOENT)
            return linked;
        byDescriptor.store(false, std::memory_order_relaxed);
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    return ::linkat(AT_FDCWD, self.constData(), folder_, name.constData(), AT_SYMLINK_FOLLOW);
}

bool ReplacingFile::linkTemporary() {
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        const QByteArray name = ReplacingTemporaryName();
        if (linkAt(name) == 0) {
            temporary_ = name;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

FlushBatch::FlushBatch() : outer_(activeBatch) {
    activeBatch = this;
}

FlushBatch::~FlushBatch() {
    flushAll();
    for (const Folder& f : folders_)
        ::close(f.fd);
    activeBatch = outer_;
}

FlushBatch* FlushBatch::active() {
    return activeBatch;
}

int FlushBatch::folder(const QByteArray& path) {
    for (const Folder& f : folders_) {
        if (f.path == path)
            return f.fd;
    }
    const int fd = openFolder(path);
    if (fd >= 0)
        folders_.push_back({path, fd, false});
    return fd;
}

void FlushBatch::written(int fd, int folderFd) {
    const auto f = std::find_if(folders_.begin(), folders_.end(),
                                [folderFd](const Folder& f) { return f.fd == folderFd; });
    if (f != folders_.end() && f->flushed)
        return;
    // A file lives on its folder's file system: the folder stands for all its files, unless it
    // could be opened only as a path, which syncfs does not take.
    if (f != folders_.end() && track(folderFd)) {
        f->flushed = true;
        return;
    }
    if (!track(fd))
        ::fsync(fd); // the file system is unknown: this file is flushed on its own
}

void FlushBatch::writtenAt(const QString&) {} // files are kept open, and syncfs takes them

bool FlushBatch::track(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (::fcntl(fd, F_GETFL) & O_PATH) != 0)
        return false;
    for (const auto& device : devices_) {
        if (device.first == st.st_dev)
            return true;
    }
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0)
        return false;
    devices_.emplace_back(st.st_dev, kept);
    return true;
}

bool FlushBatch::flushAll() {
    bool flushed = true;
    for (const auto& device : devices_) {
        flushed = ::syncfs(device.second) == 0 && flushed;
        ::close(device.second);
    }
    devices_.clear();
    for (Folder& f : folders_)
        f.flushed = false;
    return flushed;
}

void FlushBatch::flush() {
    if (!flushAll())
        throw Error(QStringLiteral("Stream write error"));
}

} // namespace tv
