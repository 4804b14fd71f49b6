// trelvane-cli expand: the file-system tab's parse, file by file, in blocks of whole lines.

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/report.h"
#include "cli/script_text.h"
#include "cli/settings.h"
#include "core/env_vars.h"
#include "core/error.h"
#include "core/expansion.h"
#include "core/script_file.h"

namespace tv::cli {
namespace {

// Expands one input into out, a block of whole lines at a time (no macro spans a line, so
// block by block gives what the whole text gives); the number of warnings printed.
qsizetype expandInput(Output& out, const QString& name, const LineList& vars, const Options& o) {
    Input input(name);
    ScriptTextDecoder decoder; // as the window reads a file it opens
    const QString lineBreak = o.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const PathMacros macros(vars);
    qsizetype warnings = 0;
    qsizetype line = 1;
    for (QByteArrayView block = input.next(); !block.isEmpty(); block = input.next()) {
        QString text = StripLineEnds(decoder.decode(block), lineBreak);
        // The window leaves a script alone when no path variable is left.
        if (vars.count() > 0)
            text = macros.expand(text);
        if (o.strict) {
            WalkResult found;
            found.warnings = LeftoverMacros(text, vars, name, line);
            warnings += PrintWarnings(found);
            line += text.count(u'\n');
        }
        out.write(text.toUtf8());
    }
    if (o.strict && decoder.substituted()) {
        WalkResult found;
        found.warnings.push_back(
            {name, 0, QString(), QStringLiteral("bytes that are not UTF-8 read as U+FFFD")});
        warnings += PrintWarnings(found);
    }
    return warnings;
}

} // namespace

int RunExpand(const Options& o) {
    LineList vars;
    SetUpPathVariables(vars, o);
    Output out(o.out);
    qsizetype warnings = 0;
    for (const QString& name : o.files.isEmpty() ? QStringList{QStringLiteral("-")} : o.files)
        warnings += expandInput(out, name, vars, o);
    out.finish();
    return o.strict && warnings > 0 ? 1 : 0;
}

} // namespace tv::cli
