#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

namespace tv {

// The 8-bit encoding library files are saved in: either UTF-8 with a byte-order mark, or a
// single-byte character set that writes one "?" for every UTF-16 code unit it cannot hold.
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

private:
    using Table = std::array<char, 65536>; // UTF-16 code unit -> byte, 0 for unmappable
    std::shared_ptr<const Table> table_;
};

} // namespace tv
