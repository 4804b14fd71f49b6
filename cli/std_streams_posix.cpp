/*
 * Passes arguments and standard streams through as raw bytes and file descriptors, using POSIX
 * calls. Failures surface as false or -1, with errno telling the cause.
 */
#include "cli/std_streams.h"

#include "core/safe_file.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace tv::cli {

QList<QByteArray> ProgramArguments(int argc, char* argv[]) {
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i)
        args << QByteArray(argv[i]);
    return args;
}

bool WriteStandardOutput(QByteArrayView bytes) {
    return WriteAll(STDOUT_FILENO, bytes);
}

bool WriteStandardError(QByteArrayView bytes) {
    return WriteAll(STDERR_FILENO, bytes);
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

int TerminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0)
        return size.ws_col;
    return 0;
}

int StandardInput() {
    return STDIN_FILENO;
}

int OpenInputFile(const QString& path) {
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    // Only a read-ahead hint: its result is ignored, and it has no effect on a pipe.
    if (fd >= 0)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

qint64 ReadInput(int input, char* buffer, qint64 size) {
    for (;;) {
        // A signal can interrupt read before any byte arrives; without the retry that would look
        // like a failed input.
        const ssize_t got = ::read(input, buffer, size_t(size));
        if (got < 0 && errno == EINTR)
            continue;
        return got;
    }
}

void CloseInputFile(int input) {
    ::close(input);
}

void FailWritesPastFileSizeLimit() {
    // With the signal ignored, such a write fails with EFBIG, which the caller can report.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace tv::cli
