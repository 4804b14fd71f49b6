#include "core/save_encoding.h"

#include "core/utf8.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

namespace tv {
namespace {

// Decodes one byte of a set with iconv. Returns the one UTF-16 unit it stands for, -1 when
// the byte is no character on its own (unmappable or the start of a longer sequence).
int decodeByte(iconv_t cd, unsigned char byte, bool& incomplete) {
    char in[1] = {char(byte)};
    char16_t out[4];
    char* inp = in;
    size_t inLeft = 1;
    char* outp = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == size_t(-1)) {
        if (errno == EINVAL)
            incomplete = true;
        return -1;
    }
    const size_t units = (sizeof out - outLeft) / sizeof(char16_t);
    return units == 1 ? int(out[0]) : -1;
}

} // namespace

SaveEncoding SaveEncoding::utf8() {
    return SaveEncoding();
}

SaveEncoding SaveEncoding::singleByte(const QByteArray& codeset) {
    iconv_t cd = iconv_open("UTF-16LE", codeset.constData());
    if (cd == iconv_t(-1))
        return utf8();
    auto table = std::make_shared<Table>();
    table->fill(0);
    auto chars = std::make_shared<Chars>();
    chars->fill(u'\uFFFD');
    (*chars)[0] = u'\0';

    bool incomplete = false;
    bool highBytes = false;
    // Higher bytes first, so that of two bytes for one character the lower, written last, wins.
    for (int b = 255; b >= 1; --b) {
        const int unit = decodeByte(cd, (unsigned char)b, incomplete);
        if (unit < 0)
            continue;
        (*table)[unit] = char(b);
        (*chars)[b] = char16_t(unit);
        highBytes = highBytes || b >= 0x80;
    }
    iconv_close(cd);
    // Multi-byte sets and plain ASCII (the C locale) are written as UTF-8.
    if (incomplete || !highBytes)
        return utf8();
    SaveEncoding e;
    e.table_ = std::move(table);

    e.chars_ = std::move(chars);
    return e;
}

const SaveEncoding& SaveEncoding::system() {
    static const SaveEncoding encoding = [] {
        locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
        if (loc == locale_t(0))
            return utf8();
        const QByteArray codeset = nl_langinfo_l(CODESET, loc);
        freelocale(loc);
        return singleByte(codeset);
    }();
    return encoding;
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

QString SaveEncoding::decode(QByteArrayView bytes) const {
    if (!chars_)
        return DecodeUtf8Substituting(bytes).text;
    QString text(bytes.size(), Qt::Uninitialized);
    const Chars& chars = *chars_;
    QChar* dst = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(chars[static_cast<unsigned char>(bytes[i])]);
    return text;
}

} // namespace tv
