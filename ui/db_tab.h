#pragma once

#include "ui/data_grid.h"
#include "ui/editor_pane.h"

#include <QToolButton>
#include <QWidget>

namespace tv {

// The database tab: the list of stored scripts on top; below it the read-only source pane,
// the parse button and the read-only result pane. The page owns the widgets.
struct DbTab {
    QWidget* page = nullptr; // tsDB
    DataGrid* DBGrid_Scr = nullptr;
    EditorPane* fsSyntaxMemo3 = nullptr;
    QToolButton* sbFS_Parsing_from_DB = nullptr;
    EditorPane* fsSyntaxMemo4 = nullptr;
};

// The tab's page is named so from the start; its contents come later, when it first shows.
inline constexpr const char* DbPageName = "tsDB";

// Builds the tab into page; paneSettings are made read-only for its two panes. Its widgets are
// made under owner (the window), whose font they take from the start.
DbTab BuildDbTab(EditorSettings paneSettings, QWidget* owner, QWidget* page);

} // namespace tv
