#include "core/case_map.h"

#include <windows.h>

namespace tv {
namespace {

// The user's locale's mapping, as Windows programs compare names (Turkish maps i to İ).
char16_t mapped(char16_t u, DWORD how) {
    wchar_t in = wchar_t(u);
    wchar_t out[2] = {};
    const int n = LCMapStringEx(LOCALE_NAME_USER_DEFAULT, how, &in, 1, out, 2, nullptr, nullptr, 0);
    return n == 1 ? char16_t(out[0]) : u;
}

} // namespace

char16_t UpperCaseUnit(char16_t u) {
    return mapped(u, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING);
}

char16_t LowerCaseUnit(char16_t u) {
    return mapped(u, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING);
}

} // namespace tv
