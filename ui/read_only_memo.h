#pragma once

#include "core/line_list.h"

#include <QPlainTextEdit>

namespace tv {

// A plain multi-line text box the user can scroll, select and copy from but not change. Its
// lines are a LineList that only the program changes; every change is shown at once.
class ReadOnlyMemo : public QPlainTextEdit, private LineListObserver {
public:
    // Set the font before the lines: the text is laid out as soon as it is shown.
    explicit ReadOnlyMemo(QWidget* parent = nullptr);
    ~ReadOnlyMemo() override;

    LineList& lines() { return lines_; }

private:
    void linesChanged(LineList& lines) override;

    LineList lines_;
};

} // namespace tv
