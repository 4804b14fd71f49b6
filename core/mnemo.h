#pragma once

// Uses-section resolution: exports the library scripts that a script's uses section
// references as ${mnemocode} and rewrites each reference to the library file's name.

#include "core/line_list.h"

#include <QString>

namespace tv {

// Fetches a library script's text by mnemocode: the trimmed text, or empty when the store
// holds no such library script. May raise tv::Error.
class LibrarySource {
public:
    virtual ~LibrarySource() = default;
    virtual QString loadLibrary(const QString& sMnemo) = 0;
};

// The trimmed text between the first "${" of Sx and the first "}" after it; else empty.
QString Mnemo_Extract(QString Sx);

// True when a mnemocode can name a file inside the library directory and nowhere else.
bool IsPlainFileName(const QString& sMnemo);

// Resolves the first uses section of scrText in place and writes the library files into the
// library directory. False, having done nothing, when a precondition fails.
bool tarvBase_Main_Script_Mnemo_Prepare(LibrarySource* Q, LineList* scrText,
                                        const LineList* List_EnvVars);

} // namespace tv
