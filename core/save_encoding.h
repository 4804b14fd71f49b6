#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <memory>

namespace tv {

// The 8-bit encoding library files are saved in: either UTF-8 with a byte-order mark, or a
// single-byte character set that writes one "?" for every UTF-16 code unit it cannot hold.
// Read the other way, it gives the text of a file written in the user's character set.
class SaveEncoding {
public:
    static SaveEncoding utf8();
    // A single-byte set known to the C library by name (e.g. "CP1251", "KOI8-R"); a name that
    // is unknown or not single-byte gives UTF-8.
    static SaveEncoding singleByte(const QByteArray& codeset);
    // The character set of the user's locale, looked up once per process.
    static const SaveEncoding& system();

    bool isUtf8() const { return !table_; }
    // The file's bytes for a text: byte-order mark first under UTF-8.
    QByteArray encode(const QString& text) const;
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
