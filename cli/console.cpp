#include "cli/console.h"

#include "core/error.h"
#include "core/line_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tv::cli {
namespace {

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

void writeAll(int fd, QByteArrayView bytes) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            throw Error(QStringLiteral("Stream write error"));
        data += written;
        left -= written;
    }
}

} // namespace

void PrintMessage(const QString& text) {
    QByteArray out;
    const QStringList lines = LineList::split(text);
    for (const QString& line : lines)
        out += "trelvane-cli: " + line.toUtf8() + '\n';
    if (lines.isEmpty())
        out = "trelvane-cli: \n";
    std::fflush(stdout);
    try {
        writeAll(STDERR_FILENO, out);
    } catch (const Error&) {
        // Nowhere left to say it.
    }
}

void StderrNotifier::showMessage(const QString& text, int, int) {
    PrintMessage(text);
}

void StderrNotifier::showError(const QString& text) {
    PrintMessage(text);
}

Output::~Output() {
    if (fd_ >= 0 && fd_ != STDOUT_FILENO)
        ::close(fd_);
}

void Output::touch() {
    if (fd_ >= 0)
        return;
    if (!path_) {
        fd_ = STDOUT_FILENO;
        return;
    }
    fd_ = ::open(path_->toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(*path_, systemReason()));
}

void Output::write(QByteArrayView bytes) {
    touch();
    writeAll(fd_, bytes);
}

QByteArray ReadInput(const QString& path) {
    int fd = STDIN_FILENO;
    if (path != u"-") {
        fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemReason()));
    }
    QByteArray bytes;
    qsizetype size = 0;
    for (;;) {
        if (bytes.size() - size < (1 << 16))
            bytes.resize(std::max<qsizetype>(bytes.size() * 2, 1 << 20));
        const ssize_t got = ::read(fd, bytes.data() + size, size_t(bytes.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const QString reason = systemReason();
            if (fd != STDIN_FILENO)
                ::close(fd);
            throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, reason));
        }
        if (got == 0)
            break;
        size += got;
    }
    if (fd != STDIN_FILENO)
        ::close(fd);
    bytes.truncate(size);
    return bytes;
}

} // namespace tv::cli
