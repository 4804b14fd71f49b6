#pragma once

// The script store as the main window owns it: the connection FDConn, the list query qScr and
// the scratch query qTMP. Nothing is opened until a query opens.

#include "core/mnemo.h"
#include "core/notifier.h"
#include "store/connection.h"
#include "store/query.h"

#include <QString>

namespace tv::store {

// The store's file: MainDir() followed by "Trelvane.db".
QString DatabasePath();

// The before-connect rule of FDConn: sets Database in its parameters to DatabasePath().
void FDConnBeforeConnect(Connection& Sender);

// Gives q the list's statement text and its six persistent fields.
void SetUpScriptList(Query& q);

// FDConn (DriverID=SQLite, before-connect FDConnBeforeConnect until the owner sets its own),
// qScr set up as the list, and qTMP empty, fetching one row at a time. Also the library
// source of the uses-section walk. The queries are destroyed before the connection.
class ScriptStore : public LibrarySource {
public:
    // notifier shows the failed statement of a lookup; it must outlive the store.
    explicit ScriptStore(Notifier* notifier);

    // FS_LoadFromDB(qTMP, sMnemo, true).
    QString loadLibrary(const QString& sMnemo) override;

    Connection FDConn;
    Query qScr;
    Query qTMP;

private:
    Notifier* notifier_;
};

} // namespace tv::store
