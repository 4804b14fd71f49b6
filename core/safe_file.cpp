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

// Removes the temporary unless it has become the target.
class Temporary {
public:
    Temporary(QByteArray name, int fd) : name_(std::move(name)), fd_(fd) {}
    ~Temporary() {
        closeFile();
        if (!kept_)
            ::unlink(name_.constData());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_; }
    bool closeFile() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void keep() { kept_ = true; }

private:
    QByteArray name_;
    int fd_;
    bool kept_ = false;
};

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

void WriteFileReplacing(const QString& path, const QByteArray& bytes) {
    const QByteArray target = path.toUtf8();
    struct stat existing {};
    const bool regularFile =
        ::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    // A file the user may not write is refused, as writing it in place would be.
    if (regularFile && ::access(target.constData(), W_OK) != 0)
        throw cannotCreate(path, errno);

    QByteArray name;
    const int fd = createTemporary(target, name);
    if (fd < 0)
        throw cannotCreate(path, errno);
    Temporary temporary(name, fd);
    if (regularFile)
        ::fchmod(fd, existing.st_mode & 07777); // the replaced file's permissions carry over

    FlushBatch* const batch = FlushBatch::active();
    if (!WriteAll(fd, bytes) || (!batch && ::fsync(fd) != 0))
        throw Error(QStringLiteral("Stream write error"));
    if (batch)
        batch->written(fd);
    if (!temporary.closeFile())
        throw Error(QStringLiteral("Stream write error"));
    if (::rename(name.constData(), target.constData()) != 0)
        throw cannotCreate(path, errno);
    temporary.keep();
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
