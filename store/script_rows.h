#pragma once

// The stored scripts read as the list reads them, for a reader without a grid.

#include "store/script_store.h"
#include "store/single_value.h"

#include <QString>
#include <optional>
#include <vector>

namespace tv::store {

// One row of the list: its four shown fields and its script.
struct ScriptListRow {
    std::optional<qint64> npp; // nothing for null
    QString mnemocode;
    std::optional<bool> its_lib; // the list's truth of the stored value; nothing for null
    qint64 id = 0;
    QString fs_script;
};

// The rows of the list's statement that also meet sFilter (all rows for a blank one), in the
// list's order, through a query set up as the list (the same fields, checks and messages).
// Every row is fetched and the statement closed before it returns, so no lock outlives the
// call. Raises the list's errors.
std::vector<ScriptListRow> ReadScriptRows(Connection& FDConn, const QString& sFilter = QString(),
                                          const ParamList& List_Params = {});

} // namespace tv::store
