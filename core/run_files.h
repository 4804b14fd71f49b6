#pragma once

// The files one parse, or one command-line run of many parses, writes.

#include "core/line_list.h"
#include "core/mnemo.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <utility>

namespace tv {

// The files of one run, written as LineList::saveToFile writes them, or under dryRun only
// counted: the one memory of what a run wrote, so that a dry run reports what the run would.
// A file that this run already wrote with the same bytes is not written again: the libraries
// that many scripts name are written once. A script's result and a library never
// share a file: the second of them to come is refused before anything is written.
class RunFiles {
public:
    enum class Role { Library, Script };

    explicit RunFiles(bool dryRun) : dryRun_(dryRun) {}
    // Writes lines joined as LineList::text() joins them; what the file holds. Raises what
    // LineList::saveToFile raises, and an error when the file is one this run wrote in the
    // other role.
    SavedFile save(const QString& path, const QString& joined, Role role, const QString& name);

    // The role in which this run wrote the file at path, if it did.
    std::optional<Role> writtenAs(const QString& path);

private:
    using Digest = std::pair<quint64, quint64>;
    struct Library {
        Digest bytes;            // of the bytes this run last wrote there
        bool bytesKnown = false; // false after a failed write
    };

    // A file of the run by its folder with links resolved (two names of one file are one) and
    // its name.
    QString keyOf(const QString& path);
    // The path's folder as resolved, kept for the run; the folder as named while it is not there.
    QString resolvedFolder(const QString& folder);

    bool dryRun_;
    QHash<QString, QString> folders_; // folder as named -> as resolved
    QHash<QString, Library> libraries_;
    QSet<QString> scripts_;
};

} // namespace tv
