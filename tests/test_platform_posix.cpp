/*
 * Makes links, FIFOs, file sizes, permission bits and size limits with one or two POSIX calls
 * each, and reports the result of the call as a bool or an optional.
 */
#include "tests/test_platform.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvtest {

bool MakeSymlink(const QByteArray& target, const QByteArray& link) {
    return ::symlink(target.constData(), link.constData()) == 0;
}

bool MakeHardLink(const QByteArray& existing, const QByteArray& link) {
    return ::link(existing.constData(), link.constData()) == 0;
}

bool MakeFifo(const QByteArray& path) {
    // The process's umask still takes bits away from 0666.
    return ::mkfifo(path.constData(), 0666) == 0;
}

bool SetFileSize(const QByteArray& path, qint64 size) {
    return ::truncate(path.constData(), off_t(size)) == 0;
}

bool SetPermissions(const QByteArray& path, unsigned mode) {
    return ::chmod(path.constData(), mode_t(mode)) == 0;
}

std::optional<unsigned> PermissionsOf(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return std::nullopt;
    // The mask drops the file type and keeps the set-ID and sticky bits beside the nine permission
    // bits.
    return unsigned(st.st_mode & 07777);
}

bool LimitOwnFileSize(qint64 bytes) {
    std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead of ending the process
    // The hard limit is lowered as well, so an unprivileged process cannot raise it again.
    const rlimit rl{rlim_t(bytes), rlim_t(bytes)};
    return setrlimit(RLIMIT_FSIZE, &rl) == 0;
}

bool LimitChildFileSize(QProcess& child, qint64 bytes) {
    // The modifier runs in the child between fork and exec, so this process keeps its own limit.
    // It runs after this function has returned, hence bytes by value.
    child.setChildProcessModifier([bytes] {
        const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    return true;
}

} // namespace tvtest
