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

ScriptListRow rowOf(const Query& q, qsizetype row, const int fields[5]) {
    ScriptListRow r;
    if (!q.isNull(row, fields[0]))
        r.npp = AsInt64(q.value(row, fields[0]));
    r.mnemocode = q.displayText(row, fields[1]);
    if (!q.isNull(row, fields[2]))
        r.its_lib = AsBoolean(q.value(row, fields[2]));
    r.id = AsInt64(q.value(row, fields[3]));
    r.fs_script = q.displayText(row, fields[4]);
    return r;
}

} // namespace

std::vector<ScriptListRow> ReadScriptRows(Connection& FDConn, const QString& sFilter,
                                          const ParamList& List_Params) {
    Query q(QStringLiteral("qScr"), &FDConn);
    SetUpScriptList(q);
    if (!Trim(sFilter).isEmpty())
        addFilter(q, Trim(sFilter));
    for (const auto& [name, value] : List_Params)
        q.setParam(name, value);
    q.open();
    while (q.canFetchMore())
        q.fetchMore();
    const int fields[5] = {q.fieldIndex(u"npp"), q.fieldIndex(u"mnemocode"),
                           q.fieldIndex(u"its_lib"), q.fieldIndex(u"id"),
                           q.fieldIndex(u"fs_script")};
    std::vector<ScriptListRow> rows;
    rows.reserve(std::size_t(q.recordCount()));
    for (qsizetype row = 0; row < q.recordCount(); ++row)
        rows.push_back(rowOf(q, row, fields));
    q.close();
    return rows;
}

} // namespace tv::store
