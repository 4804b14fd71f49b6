#pragma once

#include <QString>

namespace tv {

// The maker's web site, named in the window's bottom line (as text only).
inline const QString MakerSite = QStringLiteral("www.trelvane.example");

} // namespace tv
