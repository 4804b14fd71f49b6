#pragma once

// Which file a path names, as the system tells one file from another: its device and inode
// number. Two looks at one path differ when another file has been put in its place.

#include <QByteArray>
#include <QtGlobal>

namespace tv::store {

struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

// The file the path names now (following symbolic links); exists is false when it names none.
FileIdentity IdentityOf(const QByteArray& path);

// What stands at the path itself: a link is told by its own identity, not its target's.
FileIdentity EntryIdentityOf(const QByteArray& path);

} // namespace tv::store
