#pragma once

#include <QString>
#include <QToolButton>

namespace tv {

// A parse button: never takes the focus, shows the arrow picture and no text, draws flat, and
// shows hint as its tooltip.
QToolButton* MakeSpeedButton(const char* name, const QString& hint);

} // namespace tv
