/*
 * Asks the system with stat or lstat, which differ only when the path itself is a symbolic link;
 * any failed call, whatever its cause, gives exists false.
 */
#include "store/file_identity.h"

#include <sys/stat.h>

namespace tv::store {

FileIdentity IdentityOf(const QByteArray& path) {
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {};
    return {true, quint64(st.st_dev), quint64(st.st_ino)};
}

FileIdentity EntryIdentityOf(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {};
    return {true, quint64(st.st_dev), quint64(st.st_ino)};
}

} // namespace tv::store
