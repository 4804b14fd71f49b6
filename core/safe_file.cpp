#include "core/safe_file.h"

#include "core/error.h"

#include <QFileInfo>
#include <QRandomGenerator>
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

// A temporary beside the target: hidden, and not ending in the target's extension, so nothing
// that lists the folder's library files ever takes it for one.
QByteArray temporaryName() {
    const QByteArray suffix =
        QByteArray::number(QRandomGenerator::global()->generate64(), 36).rightJustified(13, '0');
    return ".trelvane-" + suffix + ".tmp";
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

// Links the open file fd under name in the folder open as folder (0), or -1 with errno set.
int linkOpenFile(int fd, int folder, const QByteArray& name) {
    // The open file itself is named where the system lets its opener do so (Linux 6.10 on, or
    // with CAP_DAC_READ_SEARCH); elsewhere through its entry in /proc, which costs a walk of
    // that path. The first refusal settles it for the process.
    static std::atomic<bool> byDescriptor = true;
    if (byDescriptor.load(std::memory_order_relaxed)) {
        const int linked = ::linkat(fd, "", folder, name.constData(), AT_EMPTY_PATH);
        if (linked == 0 || errno != ENOENT)
            return linked;
        byDescriptor.store(false, std::memory_order_relaxed);
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), folder, name.constData(), AT_SYMLINK_FOLLOW);
}

// The target's name in its folder, and the folder as the target's path gives it.
QByteArray nameOf(const QString& target, QByteArray* folder = nullptr) {
    const QByteArray path = target.toUtf8();
    const qsizetype slash = path.lastIndexOf('/');
    if (folder)
        *folder = slash < 0 ? QByteArray(".") : path.left(slash + 1);
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty())
        throw cannotCreate(target, EISDIR);
    return name;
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

NamedTemporary::NamedTemporary(const QString& target, int folder, std::nullptr_t)
    : target_(target), targetName_(nameOf(target)), folder_(folder) {}

NamedTemporary::NamedTemporary(const QString& target, int folder) : target_(target) {
    QByteArray folderPath;
    targetName_ = nameOf(target, &folderPath);
    folder_ = folder;
    if (folder_ < 0) {
        folder_ = openFolder(folderPath);
        if (folder_ < 0)
            throw cannotCreate(target, errno);
        ownsFolder_ = true;
    }
    int error = EEXIST;
    for (int attempt = 0; attempt < TemporaryAttempts && error == EEXIST; ++attempt) {
        const QByteArray name = temporaryName();
        note(name);
        fd_ = ::openat(folder_, name.constData(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            name_ = name;
            return;
        }
        error = errno;
        note_.reset(); // the name is another file's, or none
    }
    if (ownsFolder_)
        ::close(folder_);
    throw cannotCreate(target, error);
}

std::unique_ptr<NamedTemporary> NamedTemporary::naming(int unnamed, const QString& target,
                                                       int folder) {
    std::unique_ptr<NamedTemporary> temporary(new NamedTemporary(target, folder, nullptr));
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        const QByteArray name = temporaryName();
        temporary->note(name);
        if (linkOpenFile(unnamed, folder, name) == 0) {
            temporary->name_ = name;
            temporary->fd_ = unnamed;
            return temporary;
        }
        const int error = errno;
        temporary->note_.reset();
        if (error != EEXIST) {
            errno = error;
            return nullptr;
        }
    }
    errno = EEXIST;
    return nullptr;
}

void NamedTemporary::note(const QByteArray& name) {
    const QString folder = QFileInfo(target_).absolutePath();
    path_ = (folder.endsWith(u'/') ? folder : folder + u'/') + QString::fromUtf8(name);
    note_.emplace(path_.toUtf8());
}

NamedTemporary::~NamedTemporary() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!placed_ && !name_.isEmpty())
        ::unlinkat(folder_, name_.constData(), 0);
    note_.reset(); // only now that the file is gone
    if (ownsFolder_)
        ::close(folder_);
}

void NamedTemporary::place(bool replace) {
    if (replace)
        takeOverReplaced();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        throw writeFailed(target_, errno);
    const char* from = name_.constData();
    const char* to = targetName_.constData();
    if (replace) {
        if (::renameat(folder_, from, folder_, to) != 0)
            throw cannotCreate(target_, errno);
    } else if (::renameat2(folder_, from, folder_, to, RENAME_NOREPLACE) != 0) {
        // A file system without the flag: a hard link refuses an existing name just as well.
        if ((errno != EINVAL && errno != ENOSYS) || ::linkat(folder_, from, folder_, to, 0) != 0)
            throw cannotCreate(target_, errno);
        ::unlinkat(folder_, from, 0);
    }
    placed_ = true;
    note_.reset();
}

void NamedTemporary::takeOverReplaced() {
    struct stat existing {};
    if (::fstatat(folder_, targetName_.constData(), &existing, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(existing.st_mode))
        return; // a link, a FIFO or a folder is replaced without being opened or followed
    // A file the user may not write is refused, as writing it in place would be.
    if (::faccessat(folder_, targetName_.constData(), W_OK, 0) != 0)
        throw cannotCreate(target_, errno);
    ::fchmod(fd_, existing.st_mode & 07777); // the replaced file's permissions carry over
}

ReplacingFile::ReplacingFile(const QString& path) : path_(path) {
    QByteArray folder;
    name_ = nameOf(path, &folder);
    FlushBatch* const batch = FlushBatch::active();
    folder_ = batch ? batch->folder(folder) : openFolder(folder);
    if (folder_ < 0)
        throw cannotCreate(path, errno);
    ownsFolder_ = !batch;
    // The file is made unnamed and named once complete: no directory entry to make, remove and
    // rename for a temporary, and no look at the name before the write. Where an open file
    // cannot be named, a named temporary stands in.
    if (linkableFds())
        unnamed_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed_ >= 0)
        return;
    try {
        temporary_ = std::make_unique<NamedTemporary>(path, folder_);
    } catch (...) {
        if (ownsFolder_)
            ::close(folder_);
        throw;
    }
}

ReplacingFile::~ReplacingFile() {
    if (unnamed_ >= 0)
        ::close(unnamed_);
    temporary_.reset(); // before its folder closes
    if (ownsFolder_)
        ::close(folder_);
}

void ReplacingFile::write(QByteArrayView bytes) {
    if (!WriteAll(temporary_ ? temporary_->fd() : unnamed_, bytes))
        throw writeFailed(path_, errno);
}

void ReplacingFile::commit() {
    const int fd = temporary_ ? temporary_->fd() : unnamed_;
    FlushBatch* const batch = FlushBatch::active();
    if (!batch && ::fsync(fd) != 0)
        throw writeFailed(path_, errno);
    if (batch)
        batch->written(fd, folder_);
    if (!temporary_) {
        if (linkOpenFile(unnamed_, folder_, name_) == 0)
            return;
        // Something stands at the name: it is replaced through a named temporary.
        if (errno != EEXIST)
            throw cannotCreate(path_, errno);
        temporary_ = NamedTemporary::naming(unnamed_, path_, folder_);
        if (!temporary_)
            throw cannotCreate(path_, errno);
        unnamed_ = -1;
    }
    temporary_->place(true);
}

void WriteFileReplacing(const QString& path, const QByteArray& bytes) {
    ReplacingFile file(path);
    file.write(bytes);
    file.commit();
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
