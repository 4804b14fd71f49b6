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
    q.setKeyedOrder(ScriptListOrder());
}

KeyedOrder ScriptListOrder() {
    return {QStringLiteral("fs_scripts"),
            QStringLiteral("npp"),
            {QStringLiteral("fs_script"), QStringLiteral("mnemocode_lc")},
            QString()};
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
    return findLibrary(sMnemo).text;
}

LibraryScript ScriptStore::findLibrary(const QString& sMnemo) {
    if (std::optional<LibraryScript> hit = findIndexed(sMnemo))
        return *std::move(hit);
    LibraryScript lib;
    lib.text = FS_LoadFromDB(&qTMP, sMnemo, true, notifier_);
    lib.found = !lib.text.isEmpty();
    return lib;
}

std::optional<LibraryScript> ScriptStore::findIndexed(const QString& sMnemo) {
    // A visit of the list holds the store's exclusive lock, and a read transaction its shared
    // lock, so the keys read at their start stay true. Outside both, a read-only connection
    // shares the file with writers, so only the statement is sure.
    if (!FDConn.reading() && !(qScr.active() && !FDConn.readOnly()))
        return std::nullopt;
    return libraries_.find(FDConn, sMnemo);
}

ScriptStore::Reading::Reading(ScriptStore& store) : store_(store) {
    store_.libraries_.clear();
    store_.FDConn.beginReading();
}

ScriptStore::Reading::~Reading() {
    store_.FDConn.endReading();
    store_.libraries_.clear();
}

} // namespace tv::store
