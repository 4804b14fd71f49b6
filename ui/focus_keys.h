#pragma once

class QWidget;

namespace tv {

// Ctrl+Tab and Ctrl+Shift+Tab for an element that takes the Tab key itself (an editor pane,
// the grid). Left to the toolkit they would reach the page control and switch the page, or
// move the grid to another cell. Here they move the focus on, as Tab does elsewhere: to the
// next or previous element of the window's focus order that is shown, that is an element of
// the same page or the tab strip. The page never changes, and a keyboard user always gets out.
void PassFocusOnCtrlTab(QWidget* element);

} // namespace tv
