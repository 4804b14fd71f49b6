#pragma once

// The script store as the main window owns it: the connection FDConn, the list query qScr and
// the scratch query qTMP. Nothing is opened until a query opens.

#include "core/mnemo.h"
#include "core/notifier.h"
#include "store/connection.h"
#include "store/library_index.h"
#include "store/query.h"

#include <QString>
#include <optional>

namespace tv::store {

// The store's file: MainDir() followed by "Trelvane.db".
QString DatabasePath();

// The before-connect rule of FDConn: sets Database in its parameters to DatabasePath().
void FDConnBeforeConnect(Connection& Sender);

// Gives q the list's statement text, its six persistent fields and its meaning (ScriptListOrder).
void SetUpScriptList(Query& q);

// What the list's statement means, so that opening sorts only npp and the row ids. The grid
// shows neither fs_script, read for the row whose script is shown, nor mnemocode_lc, which the
// table's rows keep after the script.
KeyedOrder ScriptListOrder();

// FDConn (DriverID=SQLite, before-connect FDConnBeforeConnect until the owner sets its own),
// qScr set up as the list, and qTMP empty, fetching one row at a time. Also the library
// source of the uses-section walk. The queries are destroyed before the connection.
class ScriptStore : public LibrarySource {
public:
    // notifier shows the failed statement of a lookup; it must outlive the store.
    explicit ScriptStore(Notifier* notifier);

    // What FS_LoadFromDB(qTMP, sMnemo, true) returns. While the list is open, the keys of the
    // library rows are read once, at the first lookup, and each lookup then reads one row by
    // its id (none for a missing library); where that cannot give the statement's answer, the
    // statement runs, with its message and error.
    QString loadLibrary(const QString& sMnemo) override;

    // The same lookup with the row it came from, the one every parse makes: from the keys, the
    // row's id and whether a row matched at all (a blank library is not a missing one); where
    // the statement runs instead, its text, found when not empty, and no id.
    LibraryScript findLibrary(const QString& sMnemo) override;

    // The lookup answered from the keys; nothing where the keys cannot answer for the statement
    // (no visit of the list or read transaction holds them, or the index cannot prove the
    // answer), so the statement must run.
    std::optional<LibraryScript> findIndexed(const QString& sMnemo);

    // A read transaction on FDConn for as long as it lives (see Connection::beginReading): the
    // keys read at the first lookup answer every lookup until it ends.
    class Reading {
    public:
        explicit Reading(ScriptStore& store);
        ~Reading();
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;

    private:
        ScriptStore& store_;
    };

    // The keys of this visit of the list; dropped when the list closes.
    const LibraryIndex& libraryIndex() const { return libraries_; }

    Connection FDConn;
    Query qScr;
    Query qTMP;

private:
    Notifier* notifier_;
    LibraryIndex libraries_;
};

} // namespace tv::store
