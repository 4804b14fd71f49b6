/*
 * Reads a regular file whole into memory and reports each failure in the system's words. The path
 * is opened once and the type, size and contents are all taken from that descriptor, so they
 * belong to one file even if the path is renamed meanwhile.
 */
#include "core/script_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

std::optional<QByteArray> ReadWholeFile(const QString& path, QString& reason, qint64 maxBytes) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const FileDescriptor file(::open(path.toUtf8().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        // Read before the return runs the destructor, whose close may change errno.
        reason = systemReason(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        reason = systemReason(errno);
        return std::nullopt;
    }
    // A folder opens read-only without error, so only its mode tells it apart here.
    if (!S_ISREG(info.st_mode)) {
        reason = systemReason(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        return std::nullopt;
    }
    if (info.st_size > maxBytes) {
        reason = QStringLiteral("%1 (%2 bytes; a script file may hold at most %3)")
                     .arg(systemReason(EFBIG), QString::number(qint64(info.st_size)),
                          QString::number(maxBytes));
        return std::nullopt;
    }
    QByteArray bytes;
    bytes.reserve(qsizetype(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        // Interrupted before any byte arrived, so reading again loses nothing.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = systemReason(errno);
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        // Checked before appending: with a limit of 100000, a chunk of 65536 passes, and 34465
        // more would make 100001 and is refused.
        if (bytes.size() + got > maxBytes) { // grew while it was read
            reason = systemReason(EFBIG);
            return std::nullopt;
        }
        bytes.append(chunk, qsizetype(got));
    }
}

} // namespace tv
