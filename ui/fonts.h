#pragma once

#include <QFont>
#include <QString>

namespace tv {

// Character heights are given in pixels at 96 dots per inch; Qt scales them to the display.

// A regular font of the family, pixelHeight pixels high.
QFont PixelFont(const QString& family, int pixelHeight);

// The same height as a point size, for components that only take points (Scintilla).
qreal PointsFromPixels(int pixelHeight);

} // namespace tv
