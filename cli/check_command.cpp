// trelvane-cli check: the store's findings, one line each (or as JSON), and a summary.

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/settings.h"
#include "core/error.h"
#include "store/script_table.h"
#include "store/store_check.h"

namespace tv::cli {
namespace {

// The rows the check will visit, for the progress line; 0 (no line) when they cannot be
// counted, since the check then meets the same failure and reports it as a finding.
qint64 countedRows(store::Connection& connection) {
    try {
        return store::CountScriptRows(connection);
    } catch (const Error&) {
        return 0;
    }
}

} // namespace

int RunCheck(const Options& o) {
    StderrNotifier notifier;
    store::ScriptStore store(&notifier);
    const QString path = StorePath(o);
    UseStoreFile(store, path);
    Progress progress(o);
    if (progress.enabled())
        progress.start(countedRows(store.FDConn));
    const store::CheckResult result = store::CheckStore(store, [&] { progress.step(); });
    progress.finish(); // before the findings, which may go to the same terminal

    qsizetype errors = 0, warnings = 0;
    for (const store::Finding& f : result.findings)
        (f.error ? errors : warnings) += 1;
    Output out;
    if (o.json) {
        JsonArrayWriter array(out);
        for (const store::Finding& f : result.findings)
            array.add(FindingJson(f));
        array.finish();
    } else {
        QByteArray lines;
        for (const store::Finding& f : result.findings)
            lines += FindingLine(f, path) + '\n';
        out.write(lines);
    }
    PrintMessage(QStringLiteral("check: ") + QString::number(errors) +
                 QStringLiteral(" error(s), ") + QString::number(warnings) +
                 QStringLiteral(" warning(s) in ") + QString::number(result.rows) +
                 QStringLiteral(" row(s)"));
    return errors > 0 || (o.strict && warnings > 0) ? 1 : 0;
}

} // namespace tv::cli
