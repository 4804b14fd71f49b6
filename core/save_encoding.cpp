/*
 * Turns text into file bytes and back, either as UTF-8 or through a pair of tables for a
 * single-byte character set. The tables are built together from a byte decoder, one for each
 * direction, and their absence is what selects UTF-8 in encode() and decode().
 */
#include "core/save_encoding.h"

#include "core/utf8.h"

#include <QStringDecoder>

namespace tv {
SaveEncoding SaveEncoding::utf8() {
    return SaveEncoding();
}

SaveEncoding
SaveEncoding::fromByteDecoder(const std::function<int(unsigned char, bool&)>& decodeByte) {
    auto table = std::make_shared<Table>();
    // Zero marks a character that has no byte, which is why encode() treats U+0000 apart.
    table->fill(0);
    auto chars = std::make_shared<Chars>();
    // Bytes the decoder refuses read back as U+FFFD.
    chars->fill(u'\uFFFD');
    (*chars)[0] = u'\0';

    bool incomplete = false;
    bool highBytes = false;
    // Higher bytes first, so that of two bytes for one character the lower, written last, wins.
    for (int b = 255; b >= 1; --b) {
        const int unit = decodeByte((unsigned char)b, incomplete);
        if (unit < 0)
            continue;
        (*table)[unit] = char(b);
        (*chars)[b] = char16_t(unit);
        highBytes = highBytes || b >= 0x80;
    }
    // Multi-byte sets and plain ASCII (the C locale) are written as UTF-8.
    if (incomplete || !highBytes)
        return utf8();
    SaveEncoding e;
    e.table_ = std::move(table);

    e.chars_ = std::move(chars);
    return e;
}

QByteArray SaveEncoding::encode(const QString& text) const {
    if (!table_) {
        QByteArray out("\xEF\xBB\xBF");
        out.append(text.toUtf8());
        return out;
    }
    QByteArray out(text.size(), Qt::Uninitialized);
    const Table& table = *table_;
    const QChar* src = text.constData();
    char* dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = src[i].unicode();
        const char b = u == 0 ? '\0' : table[u];
        dst[i] = (b != 0 || u == 0) ? b : '?';
    }
    return out;
}

QByteArray SaveEncoding::encode(const QString& text, QByteArrayView utf8Tail) const {
    if (utf8Tail.isEmpty())
        return encode(text);
    if (table_) {
        // Decoded whole: a byte-order mark at the tail's start is a character of the text.
        QStringDecoder toText(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return encode(text + toText.decode(utf8Tail));
    }
    // The tail is already UTF-8 and is appended as it stands, after the three-byte mark and the
    // text.
    const QByteArray head = text.toUtf8();
    QByteArray out;
    out.reserve(3 + head.size() + utf8Tail.size());
    out.append("\xEF\xBB\xBF").append(head).append(utf8Tail);
    return out;
}

QString SaveEncoding::decode(QByteArrayView bytes) const {
    if (!chars_)
        return DecodeUtf8Substituting(bytes).text;
    QString text(bytes.size(), Qt::Uninitialized);
    const Chars& chars = *chars_;
    QChar* dst = text.data();
    // Where char is signed, byte 0xE9 is -23; the cast makes it index 233.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(chars[static_cast<unsigned char>(bytes[i])]);
    return text;
}

} // namespace tv
