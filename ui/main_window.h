#pragma once

#include "core/folders.h"
#include "core/mnemo.h"
#include "core/notifier.h"
#include "store/script_store.h"
#include "ui/db_tab.h"
#include "ui/deferred_page.h"
#include "ui/file_dialogs.h"
#include "ui/files_tab.h"
#include "ui/page_control.h"
#include "ui/parse_keys.h"
#include "ui/query_model.h"
#include "ui/result_handoff.h"

#include <QMainWindow>
#include <QUrl>
#include <functional>
#include <memory>

namespace tv {

class ExportReport;

// The main window: the page control with the file-system and database tabs above a bottom
// strip. It keeps the handlers and their wiring; each tab builds its own layout.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    // exeFilePath gives the program's folder and the application title; notifier shows the
    // message and error boxes, dialogs asks for the files to open and save (the window's own
    // boxes and dialogs when none are given). All three are seams for tests. Builds every
    // element, then runs FormCreate.
    explicit TfMain(const QString& exeFilePath = ExeFilePath(), Notifier* notifier = nullptr,
                    FileDialogs* dialogs = nullptr);
    ~TfMain() override;

    const QString& applicationTitle() const { return title_; }
    Notifier& notifier() { return *notifier_; }
    // The connection and the queries of the database tab.
    store::ScriptStore& scriptStore() { return store_; }
    // What the last parse of a stored script wrote, left unresolved and warned about.
    const WalkResult& lastParse() const { return lastParse_; }

    // Handlers of the window's elements, each run through run() by its event.
    void FormCreate();
    void FormShow();
    void SpeedButton1Click();
    void pcMainChange();
    void sbFS_Parsing_from_DBClick();
    // Handlers of the store's events, run by the store inside the call that raised them.
    void FDConnBeforeConnect(store::Connection& Sender);
    void qScrAfterOpen(store::Query& DataSet);
    void qScrAfterScroll(store::Query& DataSet);
    void qScrBeforeClose(store::Query& DataSet);

    // Around the parse, run through run() by their keys (window_shortcuts.cpp) and by a drop on
    // the source pane. Opening reads a script into the file-system tab's source pane;
    // saving writes the current tab's result pane as a library file is written.
    void OpenScript();
    void OpenScriptFile(const QString& path);
    void OpenDroppedFile(const QUrl& url);
    void SaveResult();
    void FindOpen();
    void FindNext();
    void FindPrevious();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs one handler of the window, what escapes it going to the error box. The tab change and
    // the parses process pending messages before their work, so a click or a key can reach the
    // window while one runs: its handler is refused, and run() says so with false. The store's
    // events are no such handlers; they run inside the call that raised them.
    bool run(const std::function<void()>& handler);
    bool run(void (TfMain::*handler)()) {
        return run([this, handler] { (this->*handler)(); });
    }
    void placeOnScreen();
    // Fills the database tab's page, when it first shows.
    void buildDbTab(QWidget* page);
    // The database tab, built first if it is not.
    DbTab& dbTab();
    void showCurrentScript();
    void addShortcuts();
    // The pane that the find keys work on: the one with the focus, else one of the current tab
    // with its find bar open, else the current tab's source pane.
    EditorPane* findTarget();

    QString exeFilePath_;
    QString title_;
    std::unique_ptr<Notifier> ownNotifier_;
    Notifier* notifier_;
    std::unique_ptr<FileDialogs> ownDialogs_;
    FileDialogs* dialogs_;
    // The store's boxes go through it, so a failing parse shows how far it got first.
    ResultHandoff handoff_;
    bool placed_ = false;
    bool handling_ = false; // a handler is running

    // FDConn, qScr and qTMP, and the grid's model, which observes qScr and so goes first.
    store::ScriptStore store_;
    std::unique_ptr<QueryModel> dsScr;

    PageControl* pcMain = nullptr;
    FilesTab filesTab_;
    DeferredPage* dbPage_ = nullptr;
    DbTab dbTab_; // only its page until the page is built
    ParseKeys* parseKeys_ = nullptr;
    ExportReport* exportReport_ = nullptr;
    WalkResult lastParse_;
};

} // namespace tv
