#include "ui/speed_button.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace tv {
namespace {

constexpr int GlyphSize = 16;

// The picture holds two 16 x 16 glyphs side by side, normal then disabled; the colour of its
// bottom-left pixel is transparent.
QIcon parseButtonIcon() {
    // Made for each button: a static QIcon would outlive the application object.
    QImage picture = QImage(QStringLiteral(":/pictures/parse_button.xpm"))
                         .convertToFormat(QImage::Format_ARGB32);
    if (!picture.isNull()) {
        const QRgb transparent = picture.pixel(0, picture.height() - 1);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) == transparent)
                    picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    QIcon glyphs;
    glyphs.addPixmap(QPixmap::fromImage(picture.copy(0, 0, GlyphSize, GlyphSize)), QIcon::Normal);
    glyphs.addPixmap(QPixmap::fromImage(picture.copy(GlyphSize, 0, GlyphSize, GlyphSize)),
                     QIcon::Disabled);
    return glyphs;
}

} // namespace

QToolButton* MakeSpeedButton(const char* name, const QString& hint) {
    auto* button = new QToolButton;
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
