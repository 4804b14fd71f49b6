#pragma once

#include <QString>

namespace tv::cli {

// The usage lines printed after a usage error.
QString UsageText();
// The text of --help; the README's "Command line" section shows it as it stands.
QString HelpText();
// The text of --version.
QString VersionText();

} // namespace tv::cli
