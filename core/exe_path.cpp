#include "core/exe_path.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

namespace tv {
namespace {

// The length of the valid UTF-8 sequence at p (at most end - p bytes), 0 when there is none.
qsizetype validSequenceAt(const unsigned char* p, const unsigned char* end) {
    const unsigned char lead = p[0];
    if (lead < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (end - p < length || p[1] < low || p[1] > high)
        return 0;
    for (qsizetype k = 2; k < length; ++k)
        if (p[k] < 0x80 || p[k] > 0xBF)
            return 0;
    return length;
}

} // namespace

QByteArray ExeFilePathBytes() {
    QByteArray path(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), size_t(path.size()));
    if (length <= 0 || length >= path.size())
        return QByteArray();
    path.truncate(length);
    return path;
}

bool IsValidUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        const qsizetype length = validSequenceAt(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

QString EscapeNonUtf8(const QByteArray& bytes) {
    QString out;
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = begin + bytes.size();
    for (const unsigned char* p = begin; p < end;) {
        const qsizetype length = validSequenceAt(p, end);
        if (length == 0) {
            out += QStringLiteral("\\x") +
                   QString::number(uint(*p), 16).rightJustified(2, u'0').toUpper();
            ++p;
        } else {
            out += QString::fromUtf8(reinterpret_cast<const char*>(p), length);
            p += length;
        }
    }
    return out;
}

std::optional<QString> ProgramFolderEncodingError(const QByteArray& exePath) {
    const QByteArray folder = exePath.left(std::max<qsizetype>(exePath.lastIndexOf('/'), 1));
    if (IsValidUtf8(folder))
        return std::nullopt;
    return QStringLiteral("Ошибка! Имя папки программы не в кодировке UTF-8: \"%1\"")
        .arg(EscapeNonUtf8(folder));
}

} // namespace tv
