/*
 * Hands out script rows one by one, either from a query set up as the list or from a vector given
 * beforehand. The constructor fixes text, key order and parameters before it opens the query; next
 * then walks the batch at hand and fetches another when it runs out. After the last row the query
 * is closed and the cache size restored.
 */
#include "store/script_rows.h"

#include "core/strings.h"

namespace tv::store {
namespace {

// The list's statement with "where" and the condition before its ordering.
void addFilter(Query& q, const QString& sFilter) {
    QStringList lines = q.sql().lines();
    const qsizetype order = lines.indexOf(QStringLiteral("order "));
    lines.insert(order, QStringLiteral("where"));
    lines.insert(order + 1, QStringLiteral("  ") + sFilter);
    q.sql().assign(lines);
}

} // namespace

ScriptRowReader::ScriptRowReader(Connection& FDConn, ScriptRead scripts, const QString& sFilter,
                                 const ParamList& List_Params)
    : q_(std::make_unique<Query>(QStringLiteral("qScr"), &FDConn)), scripts_(scripts) {
    Query& q = *q_;
    SetUpScriptList(q);
    KeyedOrder order = ScriptListOrder();
    order.walkAll = true;
    const QString filter = Trim(sFilter);
    if (!filter.isEmpty())
        addFilter(q, filter);
    // The keys are read without the statement, so only a condition that needs no bound value
    // can go with them.
    if (filter.isEmpty() || List_Params.isEmpty()) {
        // Set after addFilter, because changing the text forgets the keyed order.
        order.filter = filter;
        q.setKeyedOrder(std::move(order));
    }
    // Bound after the last change of the text, which would drop the values.
    for (const auto& [name, value] : List_Params)
        q.setParam(name, value);
    q.setUnidirectional(true);
    q.open();
    // Only the opening is sure to have connected, so the handle is taken after it.
    if (scripts != ScriptRead::None)
        scan_ = std::make_unique<NarrowScanCache>(FDConn.handle());
    const char16_t* names[5] = {u"npp", u"mnemocode", u"its_lib", u"id", u"fs_script"};
    for (int i = 0; i < 5; ++i)
        fields_[i] = q.fieldIndex(names[i]);
}

ScriptRowReader::ScriptRowReader(std::vector<ScriptListRow> rows) : given_(std::move(rows)) {}

// Members go in reverse order, so a reader dropped halfway closes its query before the cache size
// comes back.
ScriptRowReader::~ScriptRowReader() = default;
ScriptRowReader::ScriptRowReader(ScriptRowReader&&) noexcept = default;

bool ScriptRowReader::next(ScriptListRow& row) {
    if (!q_) {
        if (at_ >= given_.size())
            return false;
        row = std::move(given_[at_++]);
        return true;
    }
    Query& q = *q_;
    // A fetch replaces the batch, so counting restarts at 0: after row 49 of 50, row_ is 50 and
    // the next batch is due.
    if (row_ >= q.recordCount()) {
        row_ = 0;
        if (q.fetchMore() == 0) {
            q.close();
            // Without a query, later calls fall to the empty given_ and keep returning false.
            q_.reset();
            scan_.reset();
            return false;
        }
    }
    const qsizetype r = row_++;
    row = ScriptListRow();
    if (!q.isNull(r, fields_[0]))
        row.npp = AsInt64(q.value(r, fields_[0]));
    row.mnemocode = q.displayText(r, fields_[1]);
    if (!q.isNull(r, fields_[2]))
        row.its_lib = AsBoolean(q.value(r, fields_[2]));
    row.id = AsInt64(q.value(r, fields_[3]));
    if (scripts_ != ScriptRead::None)
        row.fs_script = q.displayText(r, fields_[4]);
    return true;
}

std::vector<ScriptListRow> ReadScriptRows(Connection& FDConn, const QString& sFilter,
                                          const ParamList& List_Params) {
    ScriptRowReader reader(FDConn, ScriptRead::Text, sFilter, List_Params);
    std::vector<ScriptListRow> rows;
    for (ScriptListRow row; reader.next(row);)
        rows.push_back(std::move(row));
    return rows;
}

} // namespace tv::store
