#include "cli/console.h"

#include "cli/progress.h"
#include "core/error.h"
#include "core/line_list.h"
#include "core/safe_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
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
    ClearProgressLine();          // the message takes the progress line's place
    WriteAll(STDERR_FILENO, out); // when that fails there is nowhere left to say so
}

void StderrNotifier::showMessage(const QString& text, int, int) {
    PrintMessage(text);
}

void StderrNotifier::showError(const QString& text) {
    PrintMessage(text);
}

void Output::write(QByteArrayView bytes) {
    if (path_) {
        held_.append(bytes);
        return;
    }
    ClearProgressLine(); // standard output may be the same terminal
    if (!WriteAll(STDOUT_FILENO, bytes))
        throw Error(QStringLiteral("Stream write error"));
}

void Output::finish() {
    if (path_)
        WriteFileReplacing(*path_, held_);
}

Input::Input(const QString& path) {
    if (path == u"-") {
        readAll(STDIN_FILENO, path);
        return;
    }
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, systemReason()));
    struct stat st;
    // Mapped, the bytes are read once, by the decoding itself.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ::madvise(map, size_t(st.st_size), MADV_SEQUENTIAL);
            map_ = static_cast<const char*>(map);
            size_ = qsizetype(st.st_size);
            ::close(fd);
            return;
        }
    }
    try {
        readAll(fd, path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

Input::~Input() {
    if (map_)
        ::munmap(const_cast<char*>(map_), size_t(size_));
}

void Input::readAll(int fd, const QString& path) {
    qsizetype size = 0;
    for (;;) {
        if (read_.size() - size < (1 << 16))
            read_.resize(std::max<qsizetype>(read_.size() * 2, 1 << 20));
        const ssize_t got = ::read(fd, read_.data() + size, size_t(read_.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Error(QStringLiteral("Cannot read file \"%1\". %2").arg(path, systemReason()));
        if (got == 0)
            break;
        size += got;
    }
    read_.truncate(size);
}

} // namespace tv::cli
