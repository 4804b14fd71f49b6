#include "core/save_encoding.h"

#include <windows.h>

namespace tv {
namespace {

// The code page of a character set named as the C library names it; 0 for one Windows has no
// code page for.
UINT codePageNamed(const QByteArray& codeset) {
    const QByteArray name = codeset.toUpper();
    if (name.startsWith("CP") || name.startsWith("WINDOWS-")) {
        bool ok = false;
        const UINT page = name.mid(name.indexOf(name.startsWith("CP") ? 'P' : '-') + 1).toUInt(&ok);
        return ok ? page : 0;
    }
    static const struct {
        const char* name;
        UINT page;
    } known[] = {
        {"UTF-8", CP_UTF8},    {"KOI8-R", 20866},     {"KOI8-U", 21866},     {"ISO-8859-1", 28591},
        {"ISO-8859-2", 28592}, {"ISO-8859-5", 28595}, {"ISO-8859-7", 28597}, {"ISO-8859-15", 28605},
        {"EUC-JP", 20932},     {"SHIFT_JIS", 932},    {"GBK", 936},          {"BIG5", 950},
        {"EUC-KR", 51949},
    };
    for (const auto& k : known)
        if (name == k.name)
            return k.page;
    return 0;
}

// One byte of the code page as the one UTF-16 unit it stands for; -1 when it is none on its
// own (unmapped, or the lead byte of a longer character).
int decodeByte(UINT page, unsigned char byte, bool& incomplete) {
    if (IsDBCSLeadByteEx(page, byte)) {
        incomplete = true;
        return -1;
    }
    const char in = char(byte);
    wchar_t out[4];
    const int units = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &in, 1, out, 4);
    // Windows fills the holes of its 125x tables with the C1 control of the same number: those
    // bytes stand for no character there, as the C library has them.
    const bool hole = page >= 1250 && page <= 1258 && byte >= 0x80 && byte <= 0x9F && units == 1 &&
                      out[0] == wchar_t(byte);
    return units == 1 && !hole ? int(out[0]) : -1;
}

SaveEncoding ofCodePage(UINT page) {
    CPINFO info{};
    if (page == 0 || page == CP_UTF8 || !GetCPInfo(page, &info) || info.MaxCharSize != 1)
        return SaveEncoding::utf8();
    return SaveEncoding::fromByteDecoder([page](unsigned char byte, bool& incomplete) {
        return decodeByte(page, byte, incomplete);
    });
}

} // namespace

SaveEncoding SaveEncoding::singleByte(const QByteArray& codeset) {
    return ofCodePage(codePageNamed(codeset));
}

// The system's ANSI code page (CP1251 on a Russian Windows), whatever the user's own locale.
const SaveEncoding& SaveEncoding::system() {
    static const SaveEncoding encoding = ofCodePage(GetACP());
    return encoding;
}

} // namespace tv
