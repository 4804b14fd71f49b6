#pragma once

// A library source that hands each library on with its own uses section resolved and its path
// macros expanded, so that the files it writes need nothing outside the library folder either.

#include "core/line_list.h"
#include "core/mnemo.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tv {

// Looks libraries up and writes their files through base. Each library's own section is
// resolved once per run, depth first: a library's file is written once every library it names
// has been. A library met again while its own section is being resolved closes a cycle, which
// is warned about and not followed.
class DeepLibraries : public LibrarySource {
public:
    // base and vars must outlive this.
    DeepLibraries(LibrarySource& base, const LineList& vars);

    // The record that the walks of the libraries append to: the current script's. A file written
    // for an earlier script is listed again, as written earlier, for each script that needs it.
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

    LibraryScript resolve(const QString& sMnemo, LibraryScript lib);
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

    LibrarySource& base_;
    const LineList& vars_;
    WalkResult* record_ = nullptr;
    QSet<QString> listed_; // paths the record lists, up to listedUpTo_
    size_t listedUpTo_ = 0;
    // Libraries being resolved, innermost last: an explicit work list, so a long chain of
    // libraries using libraries takes memory, not stack.
    std::deque<Open> open_;
    QHash<QString, size_t> openKeys_; // key -> index in open_
    QSet<QString> openPaths_;
    QHash<QString, Resolved> resolved_; // by lower-cased mnemocode
};

} // namespace tv
