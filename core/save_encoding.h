#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <functional>
#include <memory>

namespace tv {

// The 8-bit encoding library files are saved in: either UTF-8 with a byte-order mark, or a
// single-byte character set that writes one "?" for every UTF-16 code unit it cannot hold.
// Read the other way, it gives the text of a file written in the user's character set.
class SaveEncoding {
public:
    static SaveEncoding utf8();
    // A single-byte set known to the system by name (e.g. "CP1251", "KOI8-R"); a name that
    // is unknown or not single-byte gives UTF-8.
    static SaveEncoding singleByte(const QByteArray& codeset);
    // The system's 8-bit character set, looked up once per process: the locale's on Linux, the
    // ANSI code page on Windows.
    static const SaveEncoding& system();
    // The set a byte decoder describes: decodeByte(byte, incomplete) gives the one UTF-16 unit
    // the byte stands for, or -1 (setting incomplete for the lead byte of a longer character,
    // which makes the set UTF-8, as does one without bytes above 0x7F).
    static SaveEncoding fromByteDecoder(const std::function<int(unsigned char, bool&)>& decodeByte);

    bool isUtf8() const { return !table_; }
    // The file's bytes for a text: byte-order mark first under UTF-8.
    QByteArray encode(const QString& text) const;
    // The file's bytes for text followed by utf8Tail, text already in UTF-8 (well-formed): under
    // UTF-8 those bytes go in as they are.
    QByteArray encode(const QString& text, QByteArrayView utf8Tail) const;
    // The text of bytes in this set. Under UTF-8 a leading byte-order mark is dropped and every
    // byte that is no part of a valid sequence becomes U+FFFD; in a single-byte set every byte
    // is its character, U+FFFD for a byte the set leaves undefined.
    QString decode(QByteArrayView bytes) const;

private:
    using Table = std::array<char, 65536>; // UTF-16 code unit -> byte, 0 for unmappable
    std::shared_ptr<const Table> table_;
    using Chars = std::array<char16_t, 256>; // byte -> UTF-16 code unit
    std::shared_ptr<const Chars> chars_;
};

} // namespace tv
