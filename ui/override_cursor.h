#pragma once

#include <QApplication>

namespace tv {

// One cursor over the whole application while the work of one scope runs: the wait cursor
// while the store opens or a parse runs, the arrow over a box shown in the middle of such work
// (the box waits for the user, not for the work). The cursor before it comes back on every way
// out, an error included.
class OverrideCursor {
public:
    explicit OverrideCursor(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

} // namespace tv
