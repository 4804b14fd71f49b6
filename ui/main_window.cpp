#include "ui/main_window.h"

#include "core/env_vars.h"
#include "core/expansion.h"
#include "core/safe_file.h"
#include "core/stored_parse.h"
#include "core/unresolved_marks.h"
#include "ui/app_title.h"
#include "ui/boxes.h"
#include "ui/deferred_page.h"
#include "ui/export_report.h"
#include "ui/file_drop.h"
#include "ui/fonts.h"
#include "ui/layout_parts.h"
#include "ui/override_cursor.h"
#include "ui/parse_keys.h"
#include "ui/reference_marks.h"
#include "ui/result_handoff.h"
#include "ui/site.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace tv {
namespace {

constexpr int ClientWidth = 1075;
constexpr int ClientHeight = 606;
constexpr int BottomStripHeight = 41;

// The bottom strip with the note on the maker's site at its right edge and the report of what a
// parse wrote in the free part to its left.
QFrame* makeBottomStrip(QWidget* report, QWidget* parent) {
    auto* strip = new QFrame(parent);
    strip->setObjectName(QStringLiteral("Panel1"));
    strip->setFrameStyle(QFrame::NoFrame);
    strip->setFixedHeight(BottomStripHeight);
    auto* note = new QLabel(QStringLiteral("См. на сайте ") + MakerSite + QStringLiteral("  "));
    note->setObjectName(QStringLiteral("siteLabel"));
    note->setTextFormat(Qt::PlainText);
    note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    note->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    auto* layout = EdgeToEdge<QHBoxLayout>(strip);
    layout->addWidget(report, 1);
    layout->addWidget(note);
    return strip;
}

} // namespace

TfMain::TfMain(const QString& exeFilePath, Notifier* notifier, FileDialogs* dialogs)
    : exeFilePath_(exeFilePath), title_(ApplicationTitle(exeFilePath)),
      ownNotifier_(notifier ? nullptr : std::make_unique<DialogNotifier>(this, title_)),
      notifier_(notifier ? notifier : ownNotifier_.get()),
      ownDialogs_(dialogs ? nullptr : std::make_unique<SystemFileDialogs>()),
      dialogs_(dialogs ? dialogs : ownDialogs_.get()), handoff_(*notifier_), store_(&handoff_) {
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("FastScript. Парсинг скрипта. Директива \"uses\""));
    setFont(PixelFont(QStringLiteral("Tahoma"), 15));
    resize(ClientWidth, ClientHeight);

    // The page control first, then the tabs' widgets, all made under the window: they take its
    // font from the start, and the focus moves through them in this order, the tab strip first.
    pcMain = new PageControl(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    filesTab_ = BuildFilesTab(EditorSettings(), this);
    // The window opens on the other tab: this one is built when it first shows. Its widgets, made
    // under the window then, come last in the focus order; nothing between takes the focus.
    dbPage_ = new DeferredPage([this](QWidget* page) { buildDbTab(page); }, this);
    dbPage_->setObjectName(QLatin1StringView(DbPageName));
    dbTab_.page = dbPage_;
    pcMain->addTab(filesTab_.page, QStringLiteral("Файловая Система"));
    pcMain->addTab(dbTab_.page, QStringLiteral("База Данных (выгрузка)"));
    pcMain->selectPage(dbTab_.page); // current while the window is built; it shows the other

    auto* client = new QWidget(this);
    auto* layout = EdgeToEdge<QVBoxLayout>(client);
    layout->addWidget(pcMain, 1);
    exportReport_ = new ExportReport;
    layout->addWidget(makeBottomStrip(exportReport_, client));
    setCentralWidget(client);

    // The grid's widths follow the window's font, which it has now.
    dsScr = std::make_unique<QueryModel>(store_.qScr, ScriptGridColumns(), *notifier_);
    dsScr->setObjectName(QStringLiteral("dsScr"));

    // A switch the window refuses is put back, so the list is open exactly while its tab shows.
    connect(pcMain, &PageControl::changed, this, [this] {
        if (!run(&TfMain::pcMainChange))
            pcMain->undoSwitch();
    });
    connect(filesTab_.SpeedButton1, &QToolButton::clicked, this,
            [this] { run(&TfMain::SpeedButton1Click); });
    parseKeys_ = new ParseKeys(this, pcMain);
    parseKeys_->add({filesTab_.page, filesTab_.SpeedButton1, filesTab_.fsSyntaxMemo1});
    store_.FDConn.setBeforeConnect(
        [this](store::Connection& Sender) { FDConnBeforeConnect(Sender); });
    store_.qScr.setAfterOpen([this](store::Query& DataSet) { qScrAfterOpen(DataSet); });
    store_.qScr.setAfterScroll([this](store::Query& DataSet) { qScrAfterScroll(DataSet); });
    store_.qScr.setBeforeClose([this](store::Query& DataSet) { qScrBeforeClose(DataSet); });

    new FileDrop(filesTab_.fsSyntaxMemo1->editor()->viewport(),
                 [this](const QUrl& url) { run([this, &url] { OpenDroppedFile(url); }); });
    addShortcuts();

    run(&TfMain::FormCreate);
}

TfMain::~TfMain() {
    // Pages removed while the children go must not reach a handler.
    pcMain->disconnect(this);
    // The grid outlives the model and the store (the widgets go last): it lets go of both now.
    if (dbPage_->isBuilt())
        dbTab_.DBGrid_Scr->setQueryModel(nullptr);
}

void TfMain::buildDbTab(QWidget* page) {
    dbTab_ = BuildDbTab(EditorSettings(), this, page);
    dbTab_.DBGrid_Scr->setQueryModel(dsScr.get());
    connect(dbTab_.sbFS_Parsing_from_DB, &QToolButton::clicked, this,
            [this] { run(&TfMain::sbFS_Parsing_from_DBClick); });
    parseKeys_->add({dbTab_.page, dbTab_.sbFS_Parsing_from_DB, dbTab_.fsSyntaxMemo3});
}

DbTab& TfMain::dbTab() {
    dbPage_->build();
    return dbTab_;
}

bool TfMain::run(const std::function<void()>& handler) {
    if (handling_)
        return false;
    handling_ = true;
    const auto done = qScopeGuard([this] { handling_ = false; });
    RunHandler(*notifier_, handler);
    return true;
}

void TfMain::FormCreate() {
    EnvVars_Init(filesTab_.Memo_EV->lines(), exeFilePath_);
}

void TfMain::FormShow() {
    pcMain->selectPage(filesTab_.page);
}

void TfMain::SpeedButton1Click() {
    QCoreApplication::processEvents(); // the window repaints before the work
    const OverrideCursor wait(Qt::WaitCursor);
    {
        ResultHandoff::Parse parse(handoff_, filesTab_.fsSyntaxMemo2,
                                   filesTab_.fsSyntaxMemo1->text());
        tarvBase_Main_Script_EnvVars_Prepare(&parse.lines(), &filesTab_.Memo_EV->lines());
    } // the result pane has the result now
    filesTab_.fsSyntaxMemo2->marks()->show(UnresolvedMarks(filesTab_.fsSyntaxMemo2->lines().lines(),
                                                           nullptr, &filesTab_.Memo_EV->lines()));
}

void TfMain::pcMainChange() {
    QCoreApplication::processEvents(); // the new page paints before the store is read
    exportReport_->reset();
    store_.qScr.close();
    DbTab& db = dbTab();
    db.fsSyntaxMemo3->clear();
    db.fsSyntaxMemo4->clear();
    // Each visit reads the table anew, from its first row.
    if (pcMain->currentWidget() == db.page) {
        const OverrideCursor wait(Qt::WaitCursor);
        store_.qScr.open();
    }
}

void TfMain::sbFS_Parsing_from_DBClick() {
    QCoreApplication::processEvents(); // the window repaints before the work
    exportReport_->reset();
    DbTab& db = dbTab();
    db.fsSyntaxMemo4->clear();
    const LineList& vars = filesTab_.Memo_EV->lines();
    if (const std::optional<QString> missing = MissingLibraryFolder(vars)) {
        notifier_->showMessage(*missing, -1, -1);
        return;
    }
    if (store_.qScr.fieldByName(u"id").asInteger() <= 0)
        return;
    const OverrideCursor wait(Qt::WaitCursor);
    lastParse_ = WalkResult();
    lastParse_.script = store_.qScr.fieldByName(u"mnemocode").asString();
    // What the parse wrote is reported even when an error stops it: those files stay.
    const auto report = qScopeGuard(
        [&] { exportReport_->showWritten(lastParse_.files, DirName_from_List_EnvVars(&vars)); });
    {
        ResultHandoff::Parse parse(handoff_, db.fsSyntaxMemo4, db.fsSyntaxMemo3->text());
        // The library files reach the disk together, in one flush, before the result shows.
        FlushBatch flushes;
        StoredScriptParser(store_, vars).parse(parse.lines(), lastParse_);
        flushes.flush();
    } // the result pane has the result now
    db.fsSyntaxMemo4->marks()->show(
        UnresolvedMarks(db.fsSyntaxMemo4->lines().lines(), &lastParse_, &vars));
}

void TfMain::FDConnBeforeConnect(store::Connection& Sender) {
    store::FDConnBeforeConnect(Sender);
}

void TfMain::qScrAfterOpen(store::Query&) {
    showCurrentScript();
}

void TfMain::qScrAfterScroll(store::Query&) {
    showCurrentScript();
}

void TfMain::qScrBeforeClose(store::Query&) {
    DbTab& db = dbTab();
    db.fsSyntaxMemo3->clear();
    db.fsSyntaxMemo4->clear();
}

// The source pane shows the current row's script, for a row with a real id only; the result
// pane is emptied, since a result never outlives its row.
void TfMain::showCurrentScript() {
    exportReport_->reset();
    DbTab& db = dbTab();
    db.fsSyntaxMemo3->clear();
    db.fsSyntaxMemo4->clear();
    if (store_.qScr.fieldByName(u"id").asInteger() > 0)
        db.fsSyntaxMemo3->setText(store_.qScr.fieldByName(u"fs_script").asString());
}

// FormShow runs before Qt shows the children rather than from the show event, which comes after
// them: the page it selects is then the only one shown, and the database tab, current while the
// window was built, is neither built nor laid out for a first paint that never shows it.
void TfMain::setVisible(bool visible) {
    if (visible && !isVisible())
        run(&TfMain::FormShow);
    QMainWindow::setVisible(visible);
}

void TfMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    if (!placed_) {
        placed_ = true;
        placeOnScreen();
    }
}

void TfMain::placeOnScreen() {
    CentreOnScreen(*this, screen());
}

} // namespace tv
