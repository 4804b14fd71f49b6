/*
 * Reads one text value from the store with a select put together from its parts, and fetches a
 * script by its mnemocode that way. FS_LoadFromDB turns the mnemocode into a filter with a bound
 * key and hands it to DB_Table_Field_AsString, which builds, runs and reads the statement. The
 * caller's query object is used throughout, so a run ends in the same clean-up on success and on
 * an exception.
 */
#include "store/single_value.h"

#include "core/strings.h"

#include <optional>

namespace tv::store {
namespace {

// The clean-up that ends every run of the statement, whether it succeeded or not.
void finish(Query& Q, bool Yes, Notifier* notifier) {
    Q.close();
    if (!Yes && notifier)
        notifier->showMessage(Q.sql().text(), -1, -1);
    // Cleared last, because the message takes its words from this text.
    Q.sql().clear();
}

// The condition and the parameter of a lookup by mnemocode; null when sMnemo is blank.
struct MnemoFilter {
    QString sFilter;
    ParamList params;
};
std::optional<MnemoFilter> mnemoFilter(const QString& ScrMnemo, bool ItsLibOnly) {
    // Blank is judged after trimming: "  " gives no filter, while " Utils " gives the key "utils".
    const QString sMnemo = LibraryKey(ScrMnemo);
    if (sMnemo.isEmpty())
        return std::nullopt;
    QString sFilter = QStringLiteral("mnemocode_lc = :mnemocode_lc");
    if (ItsLibOnly)
        sFilter += QStringLiteral(" and its_lib = 1");
    return MnemoFilter{sFilter, {{QStringLiteral("mnemocode_lc"), sMnemo}}};
}

} // namespace

QString DB_Table_Field_AsString(Query* Q, QString tndb, QString fntn, QString sFilter,
                                const QString& sValDef, QString sOrderBy, bool YesTrim,
                                const ParamList& List_Params, Notifier* notifier) {
    QString Result = sValDef;
    tndb = Trim(tndb);
    fntn = Trim(fntn);
    if (!tndb.isEmpty() && !fntn.isEmpty() && Q) {
        sFilter = Trim(sFilter);
        sOrderBy = Trim(sOrderBy);
        bool Yes = false;
        Q->close();
        Q->sql().clear();
        try {
            Q->sql().assign({QStringLiteral("select"), fntn, QStringLiteral("from"), tndb});
            if (!sFilter.isEmpty()) {
                Q->sql().add(QStringLiteral("where"));
                Q->sql().add(sFilter);
            }
            if (!sOrderBy.isEmpty()) {
                Q->sql().add(QStringLiteral("order by"));
                Q->sql().add(sOrderBy);
            }
            for (const auto& [name, value] : List_Params)
                Q->setParam(name, value);
            Q->open();
            if (Q->recordCount() > 0 && !Q->field(0).isNull())
                Result = Q->field(0).asString();
            // Set only once the value is read, so a failure in open or in reading the field still
            // shows the statement.
            Yes = true;
        } catch (...) {
            finish(*Q, Yes, notifier);
            throw;
        }
        finish(*Q, Yes, notifier);
    }
    // Trims the default too, even when nothing ran.
    if (YesTrim)
        Result = Trim(Result);
    return Result;
}

QString LibraryKey(const QString& ScrMnemo) {
    return LowerCase(Trim(ScrMnemo));
}

QString FS_LoadFromDB(Query* Q, const QString& ScrMnemo, bool ItsLibOnly, Notifier* notifier) {
    const auto filter = mnemoFilter(ScrMnemo, ItsLibOnly);
    if (!filter)
        return QString();
    // With no order given, the engine decides which of several rows with one key comes first. An
    // empty result can mean no row, a null or a blank script.
    return DB_Table_Field_AsString(Q, QStringLiteral("fs_scripts"), QStringLiteral("fs_script"),
                                   filter->sFilter, QString(), QString(), true, filter->params,
                                   notifier);
}

} // namespace tv::store
