#include "core/safe_file.h"

#include "core/error.h"

#include <QRandomGenerator>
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
QByteArray temporaryName(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray suffix =
        QByteArray::number(QRandomGenerator::global()->generate64(), 36).rightJustified(13, '0');
    return target.left(slash + 1) + ".trelvane-" + suffix + ".tmp";
}

// The temporary, open for writing, or -1 with errno set.
int createTemporary(const QByteArray& target, QByteArray& name) {
    for (int attempt = 0; attempt < TemporaryAttempts; ++attempt) {
        name = temporaryName(target);
        const int fd =
            ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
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

ReplacingFile::ReplacingFile(const QString& path) : path_(path), target_(path.toUtf8()) {
    struct stat existing {};
    const bool regularFile =
        ::lstat(target_.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    // A file the user may not write is refused, as writing it in place would be.
    if (regularFile && ::access(target_.constData(), W_OK) != 0)
        throw cannotCreate(path, errno);
    fd_ = createTemporary(target_, temporary_);
    if (fd_ < 0)
        throw cannotCreate(path, errno);
    if (regularFile)
        ::fchmod(fd_, existing.st_mode & 07777); // the replaced file's permissions carry over
}

ReplacingFile::~ReplacingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!committed_)
        ::unlink(temporary_.constData());
}

void ReplacingFile::write(QByteArrayView bytes) {
    if (!WriteAll(fd_, bytes))
        throw writeFailed(path_, errno);
}

void ReplacingFile::commit() {
    const int fd = fd_;
    fd_ = -1;
    FlushBatch* const batch = FlushBatch::active();
    if (!batch && ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw writeFailed(path_, error);
    }
    if (batch)
        batch->written(fd);
    if (::close(fd) != 0)
        throw writeFailed(path_, errno);
    if (::rename(temporary_.constData(), target_.constData()) != 0)
        throw cannotCreate(path_, errno);
    committed_ = true;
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
    activeBatch = outer_;
}

FlushBatch* FlushBatch::active() {
    return activeBatch;
}

void FlushBatch::written(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::fsync(fd); // the file system is unknown: this file is flushed on its own
        return;
    }
    for (const auto& device : devices_) {
        if (device.first == st.st_dev)
            return;
    }
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        ::fsync(fd);
        return;
    }
    devices_.emplace_back(st.st_dev, kept);
}

bool FlushBatch::flushAll() {
    bool flushed = true;
    for (const auto& device : devices_) {
        flushed = ::syncfs(device.second) == 0 && flushed;
        ::close(device.second);
    }
    devices_.clear();
    return flushed;
}

void FlushBatch::flush() {
    if (!flushAll())
        throw Error(QStringLiteral("Stream write error"));
}

} // namespace tv
