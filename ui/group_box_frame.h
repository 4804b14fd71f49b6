#pragma once

#include <QPixmap>

class QStyle;

namespace tv {

// Fusion draws a group box's frame from a picture in Qt's resources, read at the box's first
// paint through QPixmap(path). Asked for a PNG, that reader first loads every image format
// plugin installed (gif, ico, jpeg and the libraries they use) to ask each whether it reads one,
// which costs more than the rest of the window's frames together. Read here as PNG alone, the
// same picture is put where QPixmap(path) looks first: Qt's pixmap cache, under the key it
// would use. Nothing changes on screen; were the key ever different, the first paint would only
// read the picture itself again. Returns the picture put in the cache, or none when the style is
// not Fusion or the picture is already there.
QPixmap PreloadGroupBoxFrame(const QStyle& style);

} // namespace tv
