#pragma once

// Uses-section resolution: exports the library scripts that a script's uses section
// references as ${mnemocode} and rewrites each reference to the library file's name.

#include "core/line_list.h"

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
    // Writes one library file; the bytes the file holds, or nothing when no file was written.
    // The default saves lines with LineList::saveToFile and raises what it raises.
    virtual std::optional<qint64> saveLibrary(const QString& path, const LineList& lines);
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
    QString mnemocode; // as the reference writes it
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

// The trimmed text between the first "${" of Sx and the first "}" after it; else empty.
QString Mnemo_Extract(QString Sx);

// True when a mnemocode can name a file inside the library directory and nowhere else.
bool IsPlainFileName(const QString& sMnemo);

// Resolves the first uses section of scrText in place and writes the library files into the
// library directory. False, having done nothing, when a precondition fails. What was written,
// left unresolved or warned about is appended to result when one is given.
bool tarvBase_Main_Script_Mnemo_Prepare(LibrarySource* Q, LineList* scrText,
                                        const LineList* List_EnvVars, WalkResult* result = nullptr);

} // namespace tv
