#include "core/script_file.h"

#include "core/utf8.h"

#include <QStringDecoder>

namespace tv {

QString ScriptTextDecoder::decode(QByteArrayView block) {
    const bool atStart = first_;
    first_ = false;
    if (inLocale_)
        return locale_.decode(block);
    // The engine's decoder first: fast, and right for nearly every file. A byte-order mark is
    // dropped at the start of the file only.
    QStringDecoder utf8(QStringConverter::Utf8,
                        atStart ? QStringConverter::Flag::Stateless
                                : QStringConverter::Flag::Stateless |
                                      QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8.decode(block);
    if (!utf8.hasError())
        return text;
    if (!locale_.isUtf8()) {
        inLocale_ = true;
        return locale_.decode(block);
    }
    substituted_ = true;
    return DecodeUtf8Substituting(block, atStart).text;
}

QString DecodeScriptText(QByteArrayView bytes, const SaveEncoding& locale) {
    return ScriptTextDecoder(locale).decode(bytes);
}

QString ReadFailedText(const QString& name, const QString& reason) {
    return QStringLiteral("Не удалось прочитать файл \"%1\". %2").arg(name, reason);
}

std::optional<QString> DroppedFilePath(const QUrl& url, QString& message) {
    // The path's bytes as the URL carries them: decoded to text first, a name that is not UTF-8
    // would become another name.
    const QByteArray name =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (IsValidUtf8(name))
        return url.toLocalFile();
    message = ReadFailedText(EscapeNonUtf8(name), QStringLiteral("The file's name is not UTF-8"));
    return std::nullopt;
}

} // namespace tv
