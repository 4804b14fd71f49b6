#pragma once

// The system's own words for why a call failed, as messages quote them after the file's name.

#include <QString>

namespace tv {

// The reason the last failed system call on this thread gave (errno, or on Windows the last
// error), in the system's language.
QString LastSystemErrorText();

} // namespace tv
