/*
 * Makes the widgets of the file-system tab, gives them their starting text and hands them to
 * BuildParsePage, which arranges them into the page. The widgets come first because the page is
 * built around them.
 */
#include "ui/files_tab.h"

#include "core/env_vars.h"
#include "ui/fonts.h"
#include "ui/parse_page.h"
#include "ui/sample_script.h"
#include "ui/speed_button.h"

namespace tv {

FilesTab BuildFilesTab(const EditorSettings& paneSettings, QWidget* owner) {
    FilesTab tab;
    tab.Memo_EV = new ReadOnlyMemo(owner);
    tab.Memo_EV->setObjectName(QStringLiteral("Memo_EV"));
    tab.Memo_EV->setFont(PixelFont(QStringLiteral("Courier New"), 16));
    tab.Memo_EV->lines().assign(EnvVars_Defaults());

    tab.fsSyntaxMemo1 = new EditorPane(paneSettings, owner);
    tab.fsSyntaxMemo1->setObjectName(QStringLiteral("fsSyntaxMemo1"));
    // The pane observes its line list, so assigning to the list is enough to show the script in
    // the editor.
    tab.fsSyntaxMemo1->lines().assign(SampleScript());

    tab.SpeedButton1 = MakeSpeedButton("SpeedButton1", QStringLiteral("Парсинг"), owner);

    // A copy, so that the source pane's settings stay as they were given. The flag is set before
    // the pane is made, because a pane gets its marks only when it is built.
    EditorSettings resultSettings = paneSettings;
    resultSettings.marksUnresolved = true;
    tab.fsSyntaxMemo2 = new EditorPane(resultSettings, owner);
    tab.fsSyntaxMemo2->setObjectName(QStringLiteral("fsSyntaxMemo2"));

    // The named fields must stay in the order in which the struct declares them, or this does not
    // compile.
    tab.page = BuildParsePage({.page = "tsFiles",
                               .divider = "Splitter1",
                               .topBox = "GroupBox1",
                               .topCaption = QStringLiteral("Переменные окружения: "),
                               .topHeight = 116,
                               .panel = "Panel2",
                               .panelDivider = "Splitter2",
                               .sourceBox = "GroupBox2",
                               .buttonColumn = "Panel3",
                               .buttonColumnWidth = 69,
                               .topSpacer = "Panel4",
                               .bottomSpacer = "Panel8",
                               .resultBox = "GroupBox3"},
                              tab.Memo_EV, tab.fsSyntaxMemo1, tab.SpeedButton1, tab.fsSyntaxMemo2);
    return tab;
}

} // namespace tv
