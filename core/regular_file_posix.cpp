#include "core/regular_file.h"

#include "core/error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {

RegularFile::RegularFile(const QString& path) : path_(path) {
    // Not blocking, so that a FIFO opens at once (and is then refused); no link followed at the
    // last step of the path.
    fd_ = ::open(path.toUtf8().constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        struct stat st {};
        if (error_ == ELOOP && ::lstat(path.toUtf8().constData(), &st) == 0 && S_ISLNK(st.st_mode))
            status_ = Status::Link;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
    } else if (S_ISDIR(st.st_mode)) {
        status_ = Status::Folder;
    } else if (!S_ISREG(st.st_mode)) {
        status_ = Status::Special;
    } else {
        status_ = Status::Opened;
        size_ = st.st_size;
        // Reads wait for the disk as usual.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        return;
    }
    ::close(fd_);
    fd_ = -1;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

QString RegularFile::reason() const {
    return QString::fromLocal8Bit(std::strerror(status_ == Status::Folder ? EISDIR : error_));
}

qsizetype RegularFile::read(char* buffer, qsizetype size) {
    for (;;) {
        const ssize_t got = fd_ < 0 ? 0 : ::read(fd_, buffer, size_t(size));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            throw Error(QStringLiteral("Cannot read file \"") + path_ + QStringLiteral("\". ") +
                        QString::fromLocal8Bit(std::strerror(errno)));
    }
}

} // namespace tv
