#pragma once

#include "core/line_list.h"

#include <QPlainTextEdit>
#include <QStringList>

namespace tv {

// A plain multi-line text box the user can scroll, select and copy from but not change. Its
// lines are a LineList that only the program changes; every change is shown at once.
class ReadOnlyMemo : public QPlainTextEdit, private LineListObserver {
public:
    explicit ReadOnlyMemo(const QStringList& lines, QWidget* parent = nullptr);
    ~ReadOnlyMemo() override;

    LineList& lines() { return lines_; }

private:
    void linesChanged(LineList& lines) override;

    LineList lines_;
};

} // namespace tv
