#include "ui/files_tab.h"

#include "core/env_vars.h"
#include "ui/fonts.h"
#include "ui/layout_parts.h"
#include "ui/sample_script.h"
#include "ui/speed_button.h"

namespace tv {

FilesTab BuildFilesTab(const EditorSettings& paneSettings) {
    FilesTab tab;
    tab.page = new QWidget;
    tab.page->setObjectName(QStringLiteral("tsFiles"));

    tab.Memo_EV = new ReadOnlyMemo;
    tab.Memo_EV->setObjectName(QStringLiteral("Memo_EV"));
    tab.Memo_EV->setFont(PixelFont(QStringLiteral("Courier New"), 16));
    tab.Memo_EV->lines().assign(EnvVars_Defaults());

    tab.fsSyntaxMemo1 = new EditorPane(paneSettings);
    tab.fsSyntaxMemo1->setObjectName(QStringLiteral("fsSyntaxMemo1"));
    tab.fsSyntaxMemo1->lines().assign(SampleScript());

    tab.SpeedButton1 = MakeSpeedButton("SpeedButton1", QStringLiteral("Парсинг"));

    tab.fsSyntaxMemo2 = new EditorPane(paneSettings);
    tab.fsSyntaxMemo2->setObjectName(QStringLiteral("fsSyntaxMemo2"));

    QFrame* panel2 = MakePanel("Panel2", Bevel::RaisedLowered);
    Fill(panel2,
         MakeDivider(
             "Splitter2", Qt::Horizontal,
             MakeGroupBox("GroupBox2", QStringLiteral("Оригинал скрипта: "), tab.fsSyntaxMemo1),
             487,
             MakeRow({MakeButtonColumn("Panel3", 69, "Panel4", 89, tab.SpeedButton1, "Panel8", 41),
                      MakeGroupBox("GroupBox3", QStringLiteral("После Парсинга:"),
                                   tab.fsSyntaxMemo2)})));

    Fill(tab.page, MakeDivider("Splitter1", Qt::Vertical,
                               MakeGroupBox("GroupBox1", QStringLiteral("Переменные окружения: "),
                                            tab.Memo_EV),
                               116, panel2));
    return tab;
}

} // namespace tv
