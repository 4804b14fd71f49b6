#include "ui/group_box_frame.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmapCache>
#include <QStyle>
#include <type_traits>

namespace tv {
namespace {

const QString FramePicture =
    QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");

// The bytes of value in memory order, each as its low then its high hex digit: how QPixmap
// writes numbers into its cache keys.
template <typename T> QString keyDigits(T value) {
    static_assert(std::is_integral_v<T>);
    const char* const digits = "0123456789abcdef";
    QString text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        text.append(QLatin1Char(digits[bytes[i] & 0xf]));
        text.append(QLatin1Char(digits[bytes[i] >> 4]));
    }
    return text;
}

// The key QPixmap(path) files a picture under: the path, its time and size, and the kind of
// pixmap (0, a plain one).
QString cacheKey(const QFileInfo& file) {
    return QLatin1StringView("qt_pixmap") + file.absoluteFilePath() +
           keyDigits(static_cast<uint>(file.lastModified().toSecsSinceEpoch())) +
           keyDigits(static_cast<quint64>(file.size())) + keyDigits(0u);
}

} // namespace

QPixmap PreloadGroupBoxFrame(const QStyle& style) {
    if (style.name().compare(QLatin1StringView("fusion"), Qt::CaseInsensitive) != 0)
        return {};
    const QString key = cacheKey(QFileInfo(FramePicture));
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return {};
    QImageReader reader(FramePicture, "png");
    reader.setAutoDetectImageFormat(false); // no plugin is asked
    picture = QPixmap::fromImage(reader.read());
    if (picture.isNull())
        return {};
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace tv
