#include "store/script_store.h"

#include "core/env_vars.h"
#include "store/single_value.h"

namespace tv::store {

QString DatabasePath() {
    return MainDir() + QStringLiteral("Trelvane.db");
}

void FDConnBeforeConnect(Connection& Sender) {
    Sender.params().setValue(QStringLiteral("Database"), DatabasePath());
}

void SetUpScriptList(Query& q) {
    q.sql().assign({QStringLiteral("select"), QStringLiteral("  *"), QStringLiteral("from"),
                    QStringLiteral("  fs_scripts"), QStringLiteral("order "),
                    QStringLiteral("  by npp"), QString()});
    q.setUpdateOptions({false, false, false});
    q.setFields({
        {QStringLiteral("qScrnpp"), QStringLiteral("npp"), FieldKind::Integer, 0,
         QStringLiteral("Nп/п"), 5, true},
        {QStringLiteral("qScrmnemocode"), QStringLiteral("mnemocode"), FieldKind::String, 100,
         QStringLiteral("Мнемокод"), 20, true},
        {QStringLiteral("qScrits_lib"), QStringLiteral("its_lib"), FieldKind::Boolean, 0,
         QStringLiteral("Библиотека"), 0, true},
        {QStringLiteral("qScrid"), QStringLiteral("id"), FieldKind::AutoInc, 0, QString(), 4, true},
        {QStringLiteral("qScrfs_script"), QStringLiteral("fs_script"), FieldKind::WideMemo, 0,
         QString(), 0, false},
        {QStringLiteral("qScrmnemocode_lc"), QStringLiteral("mnemocode_lc"), FieldKind::String, 100,
         QString(), 20, true},
    });
    // The statement's meaning, so that opening sorts only npp and the row ids. The grid shows
    // neither fs_script, read for the row whose script is shown, nor mnemocode_lc, which the
    // table's rows keep after the script.
    q.setKeyedOrder({QStringLiteral("fs_scripts"),
                     QStringLiteral("npp"),
                     {QStringLiteral("fs_script"), QStringLiteral("mnemocode_lc")}});
}

ScriptStore::ScriptStore(Notifier* notifier)
    : qScr(QStringLiteral("qScr"), &FDConn), qTMP(QStringLiteral("qTMP"), &FDConn),
      notifier_(notifier) {
    FDConn.params().setValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    FDConn.setBeforeConnect(FDConnBeforeConnect);
    SetUpScriptList(qScr);
    // Lookups read only the first row: fetching more would scan the rest of the table for
    // nothing, since mnemocode_lc has no index.
    qTMP.setRowsetSize(1);
    qScr.setAfterClose([this](Query&) { libraries_.clear(); });
}

QString ScriptStore::loadLibrary(const QString& sMnemo) {
    // A visit of the list holds the store's lock, so the keys read at its start stay true.
    if (qScr.active()) {
        if (std::optional<QString> text = libraries_.load(FDConn, sMnemo))
            return *std::move(text);
    }
    return FS_LoadFromDB(&qTMP, sMnemo, true, notifier_);
}

} // namespace tv::store
