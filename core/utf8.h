#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tv {

struct DecodedUtf8 {
    QString text;
    bool valid = true; // every byte was part of a well-formed sequence
};

// UTF-8 bytes as text, a leading byte-order mark dropped (unless dropBom is false). Each byte
// that does not belong to a well-formed sequence (overlong forms, surrogates and code points
// above U+10FFFF are not) becomes one U+FFFD, so a text that is mostly right stays readable and
// one bad byte costs one character.
DecodedUtf8 DecodeUtf8Substituting(QByteArrayView bytes, bool dropBom = true);

// True when bytes are well-formed UTF-8 throughout (no byte-order mark is dropped).
bool IsValidUtf8(QByteArrayView bytes);

// UTF-16 text as UTF-8, except that an unpaired surrogate becomes the three bytes its code
// would take, which no UTF-8 check accepts: a name from a system that counts in UTF-16 units
// (Windows) is then refused by IsValidUtf8 and shown by EscapeNonUtf8 just as a name in a wrong
// 8-bit set is elsewhere.
QByteArray Utf8KeepingLoneSurrogates(QStringView text);

// The bytes as text, each byte that is not part of a well-formed sequence written as \xNN.
QString EscapeNonUtf8(QByteArrayView bytes);

} // namespace tv
