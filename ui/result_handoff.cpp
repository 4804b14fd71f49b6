/*
 * Forwards boxes to another notifier after copying the running parse's lines to its pane. A Parse
 * registers itself when built and unregisters when destroyed, so a handoff tracks one parse at a
 * time.
 */
#include "ui/result_handoff.h"

#include "ui/editor_pane.h"

#include <QtGlobal>

namespace tv {

void ResultHandoff::showMessage(const QString& text, int x, int y) {
    handOver();
    boxes_.showMessage(text, x, y);
}

void ResultHandoff::showError(const QString& text) {
    handOver();
    boxes_.showError(text);
}

void ResultHandoff::handOver() {
    if (running_)
        running_->handOver();
}

void ResultHandoff::Parse::handOver() {
    pane_->lines().assign(lines_.lines());
}

ResultHandoff::Parse::Parse(ResultHandoff& handoff, EditorPane* pane, const QString& text)
    : handoff_(handoff), pane_(pane) {
    lines_.setText(text);
    handoff_.running_ = this;
}

ResultHandoff::Parse::~Parse() {
    handoff_.running_ = nullptr;
    // An exception leaving a destructor would end the program, so a failed handover is only
    // logged.
    try {
        handOver();
    } catch (...) {
        qWarning("A parse's result could not be shown.");
    }
}

} // namespace tv
