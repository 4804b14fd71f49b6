#include "core/case_map.h"

#include <QChar>

namespace tv {

// Unicode's simple mappings, the same in every locale of a Linux system.
char16_t UpperCaseUnit(char16_t u) {
    const char32_t up = QChar::toUpper(char32_t(u));
    return up <= 0xFFFF ? char16_t(up) : u;
}

char16_t LowerCaseUnit(char16_t u) {
    const char32_t lo = QChar::toLower(char32_t(u));
    return lo <= 0xFFFF ? char16_t(lo) : u;
}

} // namespace tv
