#pragma once

// The uses-section walk's partner on the command line: library lookups that tell the row's id,
// writes that --dry-run holds back, and --deep's resolution of the libraries' own sections.

#include "core/line_list.h"
#include "core/mnemo.h"
#include "core/notifier.h"
#include "store/script_store.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tv::cli {

// The files of one run, written as LineList::saveToFile writes them, or under dryRun only
// counted. A file that this run already wrote with the same bytes is not written again: the
// libraries that many scripts name are written once. A script's result and a library never
// share a file: the second of them to come is refused before anything is written.
class RunFiles {
public:
    enum class Role { Library, Script };

    explicit RunFiles(bool dryRun) : dryRun_(dryRun) {}
    // What the file holds. Raises what LineList::saveToFile raises, and an error when the file
    // is one this run wrote in the other role.
    SavedFile save(const QString& path, const LineList& lines, Role role, const QString& name);

private:
    struct Written {
        QByteArray digest; // of the bytes this run last wrote there; empty when unknown
        Role role;
        QString name; // the library or script that wrote it
    };

    // The path with its folder's links resolved, so that two names of one file are one key.
    QString key(const QString& path);

    bool dryRun_;
    QHash<QString, QString> folders_; // folder as named -> as resolved
    QHash<QString, Written> written_; // key -> what this run wrote there
};

class ExportSource : public LibrarySource {
public:
    struct Mode {
        bool deep = false;
        bool dryRun = false;
    };
    // vars must outlive the source; notifier shows a failed lookup's statement.
    ExportSource(store::ScriptStore& store, Notifier& notifier, const LineList& vars, Mode mode,
                 RunFiles& files);

    // The record that --deep's walks of the libraries append to: the current script's.
    void setRecord(WalkResult* record);

    QString loadLibrary(const QString& sMnemo) override;
    LibraryScript findLibrary(const QString& sMnemo) override;
    bool libraryFolderReady(const QString& sDir) override;
    std::optional<SavedFile> saveLibrary(const QString& path, const LineList& lines) override;

private:
    // A library whose own section is being resolved, outermost first.
    struct Open {
        QString key; // the lower-cased mnemocode
        QString name;
        QString path;
        LibraryScript lib;
        LineList text;
        std::unique_ptr<UsesWalk> walk;
        std::vector<WrittenFile> direct; // the files its own references wrote
    };
    // A library whose section this run has resolved.
    struct Resolved {
        LibraryScript lib;
        std::vector<WrittenFile> direct;
    };

    LibraryScript lookUp(const QString& sMnemo);
    LibraryScript resolveDeep(const QString& sMnemo, LibraryScript lib);
    // Opens the walk of lib's own section.
    void open(const QString& sMnemo, LibraryScript lib);
    // Settles the reference library's walk stands at with lib, noting the file it wrote.
    void settle(Open& library, const LibraryScript& lib);
    // The cycle that a reference to key from the innermost open library closes, by name.
    QString cycleText(const QString& key, const QString& sMnemo) const;
    // Whether the record lists path already.
    bool listed(const QString& path);
    // Every file a library resolved earlier depends on, into the record as written earlier.
    void listEarlier(const QString& key);

    store::ScriptStore& store_;
    Notifier& notifier_;
    const LineList& vars_;
    Mode mode_;
    RunFiles& files_;
    WalkResult* record_ = nullptr;
    QSet<QString> listed_; // paths the record lists, up to listedUpTo_
    size_t listedUpTo_ = 0;
    // Libraries being resolved, innermost last: an explicit work list, so a long chain of
    // libraries using libraries takes memory, not stack.
    std::deque<Open> open_;
    QHash<QString, size_t> openKeys_; // key -> index in open_
    QSet<QString> openPaths_;
    QHash<QString, Resolved> resolved_; // by lower-cased mnemocode, under --deep
    QHash<QString, qint64> written_;    // paths written in this run under --deep, and their size
};

} // namespace tv::cli
