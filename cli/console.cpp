#include "cli/console.h"

#include "core/error.h"
#include "core/line_list.h"
#include "core/safe_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tv::cli {
namespace {

QString systemReason() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

void PrintMessage(const QString& text) {
    QByteArray out;
    const QStringList lines = LineList::split(text);
    for (const QString& line : lines)
        out += "trelvane-cli: " + line.toUtf8() + '\n';
    if (lines.isEmpty())
        out = "trelvane-cli: \n";
    WriteAll(STDERR_FILENO, out); // when that fails there is nowhere left to say so
}

void StderrNotifier::showMessage(const QString& text, int, int) {
    PrintMessage(text);
}

void StderrNotifier::showError(const QString& text) {
    PrintMessage(text);
}

void Output::write(QByteArrayView bytes) {
    if (path_)
        held_.append(bytes);
    else if (!WriteAll(STDOUT_FILENO, bytes))
        throw Error(QStringLiteral("Stream write error"));
}

void Output::finish() {
    if (path_)
        WriteFileReplacing(*path_, held_);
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
