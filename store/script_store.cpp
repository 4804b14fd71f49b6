#include "store/script_store.h"

#include "core/folders.h"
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
    q.setFields({
        {QStringLiteral("qScrnpp"), QStringLiteral("npp"), FieldKind::Integer,
         QStringLiteral("Nп/п")},
        {QStringLiteral("qScrmnemocode"), QStringLiteral("mnemocode"), FieldKind::String,
         QStringLiteral("Мнемокод")},
        {QStringLiteral("qScrits_lib"), QStringLiteral("its_lib"), FieldKind::Boolean,
         QStringLiteral("Библиотека")},
        {QStringLiteral("qScrid"), QStringLiteral("id"), FieldKind::AutoInc, QString()},
        {QStringLiteral("qScrfs_script"), QStringLiteral("fs_script"), FieldKind::WideMemo,
         QString()},
        {QStringLiteral("qScrmnemocode_lc"), QStringLiteral("mnemocode_lc"), FieldKind::String,
         QString()},
    });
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
}

QString ScriptStore::loadLibrary(const QString& sMnemo) {
    return FS_LoadFromDB(&qTMP, sMnemo, true, notifier_);
}

} // namespace tv::store
