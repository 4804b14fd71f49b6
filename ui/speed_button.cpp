#include "ui/speed_button.h"

#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QPixmap>

namespace tv {
namespace {

constexpr int GlyphSize = 16;

// The picture holds two 16 x 16 glyphs side by side, normal then disabled; the colour of its
// bottom-left pixel is transparent.
QIcon parseButtonIcon() {
    static const QIcon icon = [] {
        const QImage picture(QStringLiteral(":/pictures/parse_button.xpm"));
        QPixmap pixmap = QPixmap::fromImage(picture);
        if (!picture.isNull()) {
            const QRgb transparent = picture.pixel(0, picture.height() - 1);
            pixmap.setMask(
                QBitmap::fromImage(picture.createMaskFromColor(transparent, Qt::MaskOutColor)));
        }
        QIcon glyphs;
        glyphs.addPixmap(pixmap.copy(0, 0, GlyphSize, GlyphSize), QIcon::Normal);
        glyphs.addPixmap(pixmap.copy(GlyphSize, 0, GlyphSize, GlyphSize), QIcon::Disabled);
        return glyphs;
    }();
    return icon;
}

} // namespace

QToolButton* MakeSpeedButton(const char* name, const QString& hint) {
    auto* button = new QToolButton;
    button->setObjectName(QLatin1StringView(name));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(parseButtonIcon());
    button->setIconSize(QSize(GlyphSize, GlyphSize));
    button->setToolTip(hint);
    return button;
}

} // namespace tv
