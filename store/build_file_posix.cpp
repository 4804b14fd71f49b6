/*
 * Creates a hidden file in the target's own folder, which the caller fills and then has moved onto
 * the target or unlinked. Sharing the folder lets a plain rename do the move. Errors raised carry
 * errno's text and name the target, not the temporary.
 */
#include "store/build_file.h"

#include "core/error.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tv::store {
namespace {

Error fileError(const QString& path) {
    return Error(QStringLiteral("Cannot create file \"%1\". %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

bool syncPath(const QString& path, int flags) {
    const int fd = ::open(path.toUtf8().constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString CreateBuildTemporary(const QString& path) {
    const QFileInfo info(path);
    // For /a/b.db the template is /a/.b.db.build-XXXXXX; mkstemp overwrites the X's in place, so
    // name then holds the real path.
    QByteArray name = (info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                       QStringLiteral(".build-XXXXXX"))
                          .toUtf8();
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        throw fileError(path);
    ::close(fd);
    return QString::fromUtf8(name);
}

void PlaceBuiltFile(const QString& from, const QString& to, bool replace) {
    // Contents reach the disk before the name changes, so a crash cannot leave the target name on
    // unwritten data.
    if (!syncPath(from, O_RDONLY))
        throw fileError(to);
    const QByteArray fromBytes = from.toUtf8();
    const QByteArray toBytes = to.toUtf8();
    // Without replace, an existing target gives EEXIST and raises at once; only EINVAL leads to
    // the link.
    if (replace) {
        if (::rename(fromBytes.constData(), toBytes.constData()) != 0)
            throw fileError(to);
    } else if (::renameat2(AT_FDCWD, fromBytes.constData(), AT_FDCWD, toBytes.constData(),
                           RENAME_NOREPLACE) != 0) {
        // A file system without the flag: a hard link refuses an existing name just as well.
        if (errno != EINVAL || ::link(fromBytes.constData(), toBytes.constData()) != 0)
            throw fileError(to);
        ::unlink(fromBytes.constData());
    }
    // The result is ignored because the file is already in place.
    syncPath(QFileInfo(to).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void RemoveBuildTemporary(const QString& path) {
    ::unlink(path.toUtf8().constData());
}

} // namespace tv::store
