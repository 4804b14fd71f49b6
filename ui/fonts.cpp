/*
 * Makes fonts of a pixel height and converts heights to points: 13 pixels give 9.75.
 */
#include "ui/fonts.h"

namespace tv {

QFont PixelFont(const QString& family, int pixelHeight) {
    QFont font(family);
    font.setPixelSize(pixelHeight);
    return font;
}

qreal PointsFromPixels(int pixelHeight) {
    return pixelHeight * 72.0 / 96.0;
}

} // namespace tv
