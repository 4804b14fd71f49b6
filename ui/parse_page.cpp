/*
 * Nests the given widgets from the inside out: source box, button column and result box fill a
 * panel, which then goes under the top box in the page.
 */
#include "ui/parse_page.h"

#include "ui/layout_parts.h"

namespace tv {
namespace {

constexpr int SourceWidth = 487;
constexpr int TopSpacerHeight = 89;
// With the spacer above (89) and the button (40) this fills 170 pixels of the column; it goes
// unused when names.bottomSpacer is null.
constexpr int BottomSpacerHeight = 41;

} // namespace

QWidget* BuildParsePage(const ParsePageNames& names, QWidget* top, QWidget* source,
                        QToolButton* button, QWidget* result, QWidget* page) {
    // Read before top is put into its group box below, since that can change its parent.
    QWidget* parent = top->parentWidget();
    QFrame* panel = MakePanel(names.panel, Bevel::RaisedLowered, parent);
    Fill(panel,
         MakeDivider(
             names.panelDivider, Qt::Horizontal,
             MakeGroupBox(names.sourceBox, QStringLiteral("Оригинал скрипта: "), source),
             SourceWidth,
             MakeRow(
                 {MakeButtonColumn(names.buttonColumn, names.buttonColumnWidth, names.topSpacer,
                                   TopSpacerHeight, button, names.bottomSpacer, BottomSpacerHeight),
                  MakeGroupBox(names.resultBox, QStringLiteral("После Парсинга:"), result)})));

    // A page passed in keeps its own parent and is only named and filled.
    if (!page)
        page = new QWidget(parent);
    page->setObjectName(QLatin1StringView(names.page));
    Fill(page,
         MakeDivider(names.divider, Qt::Vertical, MakeGroupBox(names.topBox, names.topCaption, top),
                     names.topHeight, panel));
    return page;
}

} // namespace tv
