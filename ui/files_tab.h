#pragma once

#include "ui/editor_pane.h"
#include "ui/read_only_memo.h"

#include <QToolButton>
#include <QWidget>

namespace tv {

// The file-system tab: the path variables on top; below them the source pane, the parse
// button and the result pane. The window keeps these pointers; the page owns the widgets.
struct FilesTab {
    QWidget* page = nullptr; // tsFiles
    ReadOnlyMemo* Memo_EV = nullptr;
    EditorPane* fsSyntaxMemo1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    EditorPane* fsSyntaxMemo2 = nullptr;
};

// Builds the tab with the default path variables and the sample script in the source pane. Its
// widgets are made under owner (the window), whose font they take from the start.
FilesTab BuildFilesTab(const EditorSettings& paneSettings, QWidget* owner);

} // namespace tv
