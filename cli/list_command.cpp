// trelvane-cli list: the grid's rows in the list's order.

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/report.h"
#include "cli/settings.h"
#include "store/script_rows.h"

namespace tv::cli {

int RunList(const Options& o) {
    StderrNotifier notifier;
    store::ScriptStore store(&notifier);
    UseStoreFile(store, StorePath(o));
    const std::vector<store::ScriptListRow> rows = store::ReadScriptRows(store.FDConn);
    Output().write(o.json ? ListJson(rows) : ListText(rows));
    return 0;
}

} // namespace tv::cli
