// trelvane-cli expand: the file-system tab's parse, file by file, in blocks of whole lines.

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/report.h"
#include "cli/script_text.h"
#include "cli/settings.h"
#include "core/env_vars.h"
#include "core/error.h"
#include "core/expansion.h"

namespace tv::cli {
namespace {

// Small enough to stay in the cache through decoding, expanding and encoding. No macro spans a
// line, so expanding block by block gives what expanding the whole text gives.
constexpr qsizetype BlockBytes = 256 << 10;

// The end of the block that starts at `at`: just after a LF, or the end of the input.
qsizetype blockEnd(QByteArrayView input, qsizetype at) {
    if (input.size() - at <= BlockBytes)
        return input.size();
    const qsizetype lf = input.indexOf('\n', at + BlockBytes);
    return lf < 0 ? input.size() : lf + 1;
}

// Expands one input into out; the number of warnings printed.
qsizetype expandInput(Output& out, const QString& name, const LineList& vars, const Options& o) {
    const Input bytes(name);
    const QByteArrayView input = WithoutBom(bytes.bytes());
    const QString lineBreak = o.crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    qsizetype warnings = 0;
    qsizetype line = 1;
    for (qsizetype at = 0; at < input.size();) {
        const qsizetype end = blockEnd(input, at);
        QString text;
        if (!DecodeUtf8(input.sliced(at, end - at), text))
            throw Error(QStringLiteral("\"%1\" is not UTF-8 text").arg(name));
        text = StripLineEnds(text, lineBreak);
        // The window leaves a script alone when no path variable is left.
        if (vars.count() > 0)
            text = tarvBase_Main_Script_EnvVars_Prepare(text, &vars);
        if (o.strict) {
            WalkResult found;
            found.warnings = LeftoverMacros(text, vars, name, line);
            warnings += PrintWarnings(found);
            line += text.count(u'\n');
        }
        out.write(text.toUtf8());
        at = end;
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
