#include "core/save_encoding.h"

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

SaveEncoding SaveEncoding::singleByte(const QByteArray& codeset) {
    iconv_t cd = iconv_open("UTF-16LE", codeset.constData());
    if (cd == iconv_t(-1))
        return utf8();
    SaveEncoding e = fromByteDecoder(
        [cd](unsigned char byte, bool& incomplete) { return decodeByte(cd, byte, incomplete); });
    iconv_close(cd);
    return e;
}

// The character set of the locale's LC_CTYPE: where a Linux system keeps what Windows calls
// the ANSI code page.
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

} // namespace tv
