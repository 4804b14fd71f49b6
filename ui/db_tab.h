#pragma once

#include "ui/data_grid.h"
#include "ui/editor_pane.h"
#include "ui/query_model.h"

#include <QStringList>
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

// Builds the tab; paneSettings are made read-only for its two panes.
DbTab BuildDbTab(EditorSettings paneSettings);

// The fields that the grid's columns show, in column order.
QStringList ScriptGridFields();

// Shows the list through dsScr in the grid, with the columns' widths. Call once the grid is
// in the window, so that the widths follow the window's font.
void ShowScriptList(DataGrid* DBGrid_Scr, QueryModel* dsScr);

} // namespace tv
