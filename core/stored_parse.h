#pragma once

// The parse of a script kept in the store, as the database tab's button and trelvane-cli export
// both run it: the library folder must be there; the script's first uses section is resolved
// through the store's lookups, each library it names written into that folder; then the path
// macros of the result are expanded.

#include "core/deep_libraries.h"
#include "core/expansion.h"
#include "core/line_list.h"
#include "core/mnemo.h"
#include "core/run_files.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tv {

// The message shown, once and before any script is parsed, when the library folder that vars
// name is not there; nothing when it is.
std::optional<QString> MissingLibraryFolder(const LineList& vars);

// How a run of parses writes.
struct StoredParseMode {
    bool deep = false;   // each library's own uses section resolved before its file is written
    bool dryRun = false; // nothing written, the library folder need not be there
};

// Parses stored scripts, one or many in one run: a library file the run has written with the same
// bytes is not written again, and a script's result written through files() never shares a file
// with a library.
class StoredScriptParser {
public:
    // store looks libraries up (its loadLibrary and findLibrary); store and vars must outlive the
    // parser, and vars must not change while it lives (its macros are prepared once).
    StoredScriptParser(LibrarySource& store, const LineList& vars, StoredParseMode mode = {});

    // The parse of a script given as text (lines ending in CR LF, CR or LF): its first uses
    // section resolved, then its path macros expanded from vars; the result's lines joined as
    // LineList::text() joins them. Only the lines up to the end of the uses section are split
    // into lines; the rest is expanded as text. What was written, left unresolved or warned about
    // is appended to record as it goes, under the name record.script, and stays there when an
    // error stops the parse part way: the files written before it are then in place. The files
    // reach the disk with the caller's FlushBatch.
    QString parse(QStringView script, WalkResult& record);
    // The same parse of a script's lines, rewritten in place as the walk goes: a window whose
    // result pane shows them when a message comes up part way, or after an error, shows them as
    // far as the walk has come.
    void parse(LineList& script, WalkResult& record);

    // The run's files, for the results the caller writes.
    RunFiles& files() { return files_; }

private:
    // The lines up to the end of a uses section walked, as text joined again.
    QString walkHead(QStringView lines, WalkResult& record);
    // head (the lines up to the end of a uses section) expanded as the whole script would
    // expand it, where what follows it (tailUnits long) holds no "$(" and the path macros keep
    // line breaks.
    QString expandHead(QString head, qsizetype tailUnits) const;
    // The walk over script, through --deep's libraries when they are resolved.
    void walk(LineList& script, WalkResult& record);

    // The store's lookups, the run's writes.
    class Source : public LibrarySource {
    public:
        Source(LibrarySource& store, RunFiles& files, bool dryRun)
            : store_(store), files_(files), dryRun_(dryRun) {}
        QString loadLibrary(const QString& sMnemo) override;
        LibraryScript findLibrary(const QString& sMnemo) override;
        bool libraryFolderReady(const QString& sDir) override;
        std::optional<SavedFile> saveLibrary(const QString& path, const LineList& lines) override;

    private:
        LibrarySource& store_;
        RunFiles& files_;
        bool dryRun_;
        // The folder found there earlier in the run: a run checks its folder once, and a folder
        // removed part way fails the writes into it.
        QString readyFolder_;
    };

    const LineList& vars_;
    const QString libraryDir_; // DirName_from_List_EnvVars(vars_)
    const PathMacros macros_;
    RunFiles files_;
    Source source_;
    std::optional<DeepLibraries> deep_;
};

} // namespace tv
