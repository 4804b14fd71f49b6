#pragma once

// The stored scripts read as the list reads them, for a reader without a grid.

#include "store/scan_cache.h"
#include "store/script_store.h"
#include "store/single_value.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tv::store {

// One row of the list: its four shown fields and its script.
struct ScriptListRow {
    std::optional<qint64> npp; // nothing for null
    QString mnemocode;
    std::optional<bool> its_lib; // the list's truth of the stored value; nothing for null
    qint64 id = 0;
    QString fs_script; // empty when not asked for
};

// How a ScriptRowReader hands each row's script.
enum class ScriptRead {
    None, // not read
    Text, // in fs_script
};

// The rows of the list's statement that also meet sFilter (all rows for a blank one), in the
// list's order, one at a time, through a query set up as the list (the same fields, checks and
// messages). Only the batch at hand is held, so memory does not grow with the rows; the script
// is read for each row as scripts asks. Rows come by sorted keys, as the window's list
// does, where the connection holds the store still for the run (its exclusive lock, or the
// read transaction of a read-only connection) and the filter has no parameters.
class ScriptRowReader {
public:
    // Opens the list; raises its errors.
    ScriptRowReader(Connection& FDConn, ScriptRead scripts, const QString& sFilter = QString(),
                    const ParamList& List_Params = {});
    // Rows read beforehand, handed out in turn.
    explicit ScriptRowReader(std::vector<ScriptListRow> rows);
    ~ScriptRowReader();
    ScriptRowReader(const ScriptRowReader&) = delete;
    ScriptRowReader& operator=(const ScriptRowReader&) = delete;
    ScriptRowReader(ScriptRowReader&&) noexcept;

    // The next row into row; false after the last, when the list is closed, so no lock
    // outlives the rows. Raises the engine's error.
    bool next(ScriptListRow& row);

private:
    // A pass that reads every script reads each page once: the connection's cache stays small
    // while it lasts.
    std::unique_ptr<NarrowScanCache> scan_;
    std::unique_ptr<Query> q_;
    ScriptRead scripts_ = ScriptRead::None;
    int fields_[5] = {};
    qsizetype row_ = 0; // the next row of the batch at hand
    std::vector<ScriptListRow> given_;
    std::size_t at_ = 0;
};

// Every row of a ScriptRowReader with the scripts, gathered.
std::vector<ScriptListRow> ReadScriptRows(Connection& FDConn, const QString& sFilter = QString(),
                                          const ParamList& List_Params = {});

} // namespace tv::store
