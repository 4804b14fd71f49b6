#pragma once

#include <QByteArrayView>
#include <QString>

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

// The bytes as text, each byte that is not part of a well-formed sequence written as \xNN.
QString EscapeNonUtf8(QByteArrayView bytes);

} // namespace tv
