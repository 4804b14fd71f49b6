#pragma once

// The files one parse, or one command-line run of many parses, writes.

#include "core/line_list.h"
#include "core/mnemo.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <utility>

namespace tv {

// The files of one run, written as LineList::saveToFile writes them, or under dryRun only
// counted. A file that this run already wrote with the same bytes is not written again: the
// libraries that many scripts name are written once. A script's result and a library never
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
    struct Written {
        QByteArray digest; // of the library bytes this run last wrote there; empty when unknown
        Role role = Role::Library;
    };

    // The path's folder with its links resolved, so that two names of one file are one, and the
    // file's name.
    std::pair<QString, QString> split(const QString& path);
    Written* find(const QString& path);
    Written& place(const QString& path);

    bool dryRun_;
    QHash<QString, QString> folders_; // folder as named -> as resolved
    // Resolved folder -> file name -> what this run wrote there: a folder's path is kept once.
    QHash<QString, QHash<QString, Written>> written_;
};

} // namespace tv
