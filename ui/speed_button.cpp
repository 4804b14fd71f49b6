#include "ui/speed_button.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace tv {
namespace {

// The picture as XPM source text, decoded by QImage itself: reading it as a file would first
// load every image format plugin.
#include "ui/resources/parse_button.xpm"

constexpr int GlyphSize = 16;

// The picture holds two 16 x 16 glyphs side by side, normal then disabled; the colour of its
// bottom-left pixel is transparent. Read once: an image needs no application object.
const QImage& parseButtonPicture() {
    static const QImage picture = [] {
        QImage read = QImage(parse_button).convertToFormat(QImage::Format_ARGB32);
        if (!read.isNull()) {
            const QRgb transparent = read.pixel(0, read.height() - 1);
            for (int y = 0; y < read.height(); ++y)
                for (int x = 0; x < read.width(); ++x)
                    if (read.pixel(x, y) == transparent)
                        read.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
        return read;
    }();
    return picture;
}

// Made for each button: a static QIcon would outlive the application object.
QIcon parseButtonIcon() {
    const QImage& picture = parseButtonPicture();
    QIcon glyphs;
    glyphs.addPixmap(QPixmap::fromImage(picture.copy(0, 0, GlyphSize, GlyphSize)), QIcon::Normal);
    glyphs.addPixmap(QPixmap::fromImage(picture.copy(GlyphSize, 0, GlyphSize, GlyphSize)),
                     QIcon::Disabled);
    return glyphs;
}

} // namespace

QToolButton* MakeSpeedButton(const char* name, const QString& hint, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1StringView(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false); // the button's face is drawn, as for any push button
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(parseButtonIcon());
    button->setIconSize(QSize(GlyphSize, GlyphSize));
    button->setToolTip(hint);
    // With no caption to read, a screen reader names the button by its hint.
    button->setAccessibleName(hint);
    return button;
}

} // namespace tv
