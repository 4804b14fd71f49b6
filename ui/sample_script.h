#pragma once

#include <QStringList>

namespace tv {

// The script the source pane of the file-system tab starts with: 23 lines, the last empty.
QStringList SampleScript();

} // namespace tv
