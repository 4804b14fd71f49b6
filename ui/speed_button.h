#pragma once

#include <QString>
#include <QToolButton>

namespace tv {

// A parse button: never takes the focus, shows the arrow picture and no text on a button face,
// and shows hint as its tooltip; a screen reader names it by the hint.
QToolButton* MakeSpeedButton(const char* name, const QString& hint, QWidget* parent = nullptr);

} // namespace tv
