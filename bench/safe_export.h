#pragma once

// The files of `export --all` written through the program's own safe writer, for the benchmark
// of that command: what the writer's promises (the old file whole until the new one is, no
// link followed, one flush for all) cost beside plain writes, apart from the text work.

#include <QString>

namespace bench {

// Writes every script with an id above 0 that is no library, as stored, to OUT/<mnemocode>.pas
// through tv::ReplacingFile under one tv::FlushBatch; the exit status.
int SafeExport(const QString& store, const QString& out);

} // namespace bench
