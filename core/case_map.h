#pragma once

// One UTF-16 code unit in the other letter case, by the user's locale where the system has one
// for it (case_map_posix.cpp, case_map_windows.cpp): a code unit always maps to one code unit,
// so that case mapping never changes a string's length. Surrogate halves are not given.

namespace tv {

char16_t UpperCaseUnit(char16_t u);
char16_t LowerCaseUnit(char16_t u);

} // namespace tv
