/*
 * Shows a line list as the box's text: each reported change rebuilds the whole text.
 */
#include "ui/read_only_memo.h"

namespace tv {

ReadOnlyMemo::ReadOnlyMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lines_.setObserver(this);
}

ReadOnlyMemo::~ReadOnlyMemo() {
    // Members outlive this body, so the list must first drop its pointer to the box.
    lines_.setObserver(nullptr);
}

void ReadOnlyMemo::linesChanged(LineList& lines) {
    setPlainText(lines.lines().join(u'\n'));
}

} // namespace tv
