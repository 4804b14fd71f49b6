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

void ReplacingFile::commit(bool flush) {
    const int fd = fd_;
    fd_ = -1;
    if (flush && ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        throw writeFailed(path_, error);
    }
    if (::close(fd) != 0)
        throw writeFailed(path_, errno);
    if (::rename(temporary_.constData(), target_.constData()) != 0)
        throw cannotCreate(path_, errno);
    committed_ = true;
}

void WriteFileReplacing(const QString& path, const QByteArray& bytes, bool flush) {
    ReplacingFile file(path);
    file.write(bytes);
    file.commit(flush);
}

bool FlushFileSystem(const QString& folder) {
    const int fd = ::open(folder.toUtf8().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::syncfs(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace tv
