#include "core/utf8.h"

namespace tv {
namespace {

constexpr char16_t Replacement = u'\uFFFD';

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed sequence at p (n bytes left), 0 when there is none, and its
// code point.
int sequence(const unsigned char* p, qsizetype n, char32_t& cp) {
    const unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    int length = 0;
    unsigned char low = 0x80;  // the range the second byte must lie in, which rules out
    unsigned char high = 0xBF; // overlong forms, surrogates and code points past U+10FFFF
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        cp = b & 0x0F;
        low = b == 0xE0 ? 0xA0 : 0x80;
        high = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        cp = b & 0x07;
        low = b == 0xF0 ? 0x90 : 0x80;
        high = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!continuation(p[i]))
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    return length;
}

void appendCodePoint(QString& text, char32_t cp) {
    if (cp > 0xFFFF) {
        text.append(QChar(QChar::highSurrogate(cp)));
        text.append(QChar(QChar::lowSurrogate(cp)));
    } else {
        text.append(QChar(char16_t(cp)));
    }
}

// Walks bytes as UTF-8: good(code point) for each well-formed sequence, bad(byte) for each byte
// that starts none. Either returns false to stop the walk; the walk returns whether it ran to
// the end.
template <class Good, class Bad> bool walk(QByteArrayView bytes, Good good, Bad bad) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        char32_t cp = 0;
        const int length = sequence(p + i, n - i, cp);
        if (length == 0) {
            if (!bad(p[i]))
                return false;
            ++i;
            continue;
        }
        if (!good(cp))
            return false;
        i += length;
    }
    return true;
}

} // namespace

DecodedUtf8 DecodeUtf8Substituting(QByteArrayView bytes, bool dropBom) {
    if (dropBom && bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    DecodedUtf8 out;
    out.text.reserve(bytes.size());
    walk(
        bytes,
        [&](char32_t cp) {
            appendCodePoint(out.text, cp);
            return true;
        },
        [&](unsigned char) {
            out.text.append(QChar(Replacement));
            out.valid = false;
            return true;
        });
    return out;
}

bool IsValidUtf8(QByteArrayView bytes) {
    return walk(
        bytes, [](char32_t) { return true; }, [](unsigned char) { return false; });
}

QString EscapeNonUtf8(QByteArrayView bytes) {
    QString out;
    walk(
        bytes,
        [&](char32_t cp) {
            appendCodePoint(out, cp);
            return true;
        },
        [&](unsigned char b) {
            out += QStringLiteral("\\x") +
                   QString::number(uint(b), 16).rightJustified(2, u'0').toUpper();
            return true;
        });
    return out;
}

QByteArray Utf8KeepingLoneSurrogates(QStringView text) {
    QByteArray out;
    out.reserve(text.size() * 3);
    qsizetype start = 0; // the well-formed run not yet encoded
    const auto flush = [&](qsizetype end) {
        out += text.sliced(start, end - start).toUtf8();
        start = end;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!QChar::isSurrogate(u))
            continue;
        flush(i);
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
        start = i + 1;
    }
    flush(text.size());
    return out;
}

} // namespace tv
