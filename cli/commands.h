#pragma once

#include "cli/options.h"

namespace tv::cli {

// Each command's run: 0 when done, 1 when a warning came under --strict. Errors raise.
int RunExpand(const Options& o);
int RunList(const Options& o);
int RunExport(const Options& o);
int RunCheck(const Options& o);
int RunDump(const Options& o);
int RunBuild(const Options& o);

} // namespace tv::cli
