#pragma once

// Uses-section resolution: exports the library scripts that a script's uses section
// references as ${mnemocode} and rewrites each reference to the library file's name.

#include "core/line_list.h"
#include "core/uses_scanner.h"

#include <QString>
#include <optional>
#include <vector>

namespace tv {

// A library script as a lookup found it.
struct LibraryScript {
    QString text;       // trimmed; empty when no row matched or the row's text is blank
    qint64 id = 0;      // the row's id; 0 when the source cannot tell
    bool found = false; // a library row matched (blank text or not)
    QString warning;    // the source's note on this reference (a cycle, say), recorded with
                        // the reference's line
};

// A library file as saving left it.
struct SavedFile {
    qint64 bytes = 0;
    bool earlier = false; // this run had already written these bytes there, so did not again
};

// The walk's partner: fetches library scripts by mnemocode and writes their files. Only
// loadLibrary must be given; the rest default to what the window does.
class LibrarySource {
public:
    virtual ~LibrarySource() = default;
    // The trimmed text, or empty when the store holds no such library script. May raise
    // tv::Error.
    virtual QString loadLibrary(const QString& sMnemo) = 0;
    // The same lookup with the row it came from. The default asks loadLibrary alone, so it
    // takes a blank library for a missing one and knows no id.
    virtual LibraryScript findLibrary(const QString& sMnemo);
    // Whether the walk may run: the library directory is there. The default tests it exists.
    virtual bool libraryFolderReady(const QString& sDir);
    // Writes one library file; what the file holds, or nothing when no file was written. The
    // default saves lines with LineList::saveToFile and raises what it raises.
    virtual std::optional<SavedFile> saveLibrary(const QString& path, const LineList& lines);
};

// Saves lines to the library file at path with LineList::saveToFile (raising what it raises);
// the bytes the file holds.
qint64 SaveLibraryFile(const QString& path, const LineList& lines);

// Why a reference's library file was not written.
enum class UnresolvedWhy { NoSuchLibrary, BlankLibrary, RefusedFileName };

struct WrittenFile {
    QString path;
    qint64 bytes = 0;
    qint64 libraryId = 0;
    QString mnemocode;    // as the reference writes it
    bool earlier = false; // written earlier in the run (SavedFile::earlier)
};

struct UnresolvedReference {
    QString script;     // WalkResult::script when the walk met it
    qsizetype line = 0; // 1-based
    QString mnemocode;
    UnresolvedWhy why = UnresolvedWhy::NoSuchLibrary;
};

struct WalkWarning {
    QString script;
    qsizetype line = 0; // 1-based; 0 when the warning concerns no line
    QString mnemocode;
    QString text;
};

// What a walk did, appended to as it goes: several walks (a script and its libraries) may
// share one record, each setting `script` to the name of the text it walks.
struct WalkResult {
    QString script;
    std::vector<WrittenFile> files; // in the order written
    std::vector<UnresolvedReference> unresolved;
    std::vector<WalkWarning> warnings;
    // The 1-based line on which the last walk ended the section; 0 when it read to the last
    // line. No line after it can change what that walk did.
    qsizetype sectionEnd = 0;
};

// "no such library", "blank library" or "refused file name".
QString UnresolvedText(UnresolvedWhy why);

// True when a mnemocode can name a file inside the library directory and nowhere else.
bool IsPlainFileName(const QString& sMnemo);

// Where the text after the line on which a walk ends the section starts; -1 when the section
// never ends. The walk reads nothing after it.
qsizetype UsesSectionEnd(QStringView text);

// One walk over the first uses section of a script, a reference at a time: next() finds the
// next reference for the caller to look up, settle() writes its library's file and rewrites it.
// A caller that must do other work between the two (resolve a library's own section before its
// file is written) drives it; tarvBase_Main_Script_Mnemo_Prepare runs it straight through.
class UsesWalk {
public:
    // Walks scrText (not empty) with files going into sDir; what becomes of each reference is
    // appended to result, when one is given, under the name script.
    UsesWalk(LineList* scrText, QString sDir, WalkResult* result, QString script);

    // The mnemocode of the next reference; empty once the section has ended.
    QString next();
    // Writes lib (the lookup of the reference next() gave) through Q unless it is blank or its
    // name is refused, records it, and rewrites the reference to the file's name. The file
    // written, if one was.
    std::optional<WrittenFile> settle(LibrarySource* Q, const LibraryScript& lib);

private:
    LineList* scrText_;
    QString sDir_;
    WalkResult* result_;
    QString script_;
    UsesScanner scanner_;
    qsizetype i_ = -1; // the line of the reference at hand
    QString sMnemo_;
};

// Resolves the first uses section of scrText in place and writes the library files into the
// library directory. False, having done nothing, when a precondition fails. What was written,
// left unresolved or warned about is appended to result when one is given.
bool tarvBase_Main_Script_Mnemo_Prepare(LibrarySource* Q, LineList* scrText,
                                        const LineList* List_EnvVars, WalkResult* result = nullptr);
// The same for the library directory sDir (DirName_from_List_EnvVars of a list with lines),
// for a caller that walks many scripts with one list.
bool ResolveUsesSection(LibrarySource* Q, LineList* scrText, const QString& sDir,
                        WalkResult* result = nullptr);

} // namespace tv
