#pragma once

// The names dump gives its files: names that Linux and Windows both hold as they are, so that a
// dump made on one checks out on the other and back.

#include <QString>

namespace tv::cli {

// False for a name Windows refuses or takes for something else: a device name (CON, PRN, AUX,
// NUL, COM1..COM9, LPT1..LPT9, in any case, alone or before a dot), one holding < > : " | ? *
// or a control character, or one ending in a dot or a blank.
bool IsPortableFileName(const QString& name);

// What two names share when one folder could not hold both on some system: the names ignoring
// letter case and Unicode normalisation (macOS and Windows compare names so).
QString PortableNameKey(const QString& name);

} // namespace tv::cli
