#pragma once

// The store's share of opening the database tab (connect, open the list, read the shown
// script) and of leaving it, beside what the engine alone needs for it, for db_tab_bench.

#include <QString>
#include <string>

namespace bench {

// One run of a measurement by name in this process, for a child of its own: prints its peak
// resident memory in KiB and the peak size of the engine's temporaries in SQLITE_TMPDIR.
int StoreProbe(const std::string& what, const QString& path);

// The opening on the store at path, every floor beside it, against the same on the store of
// 1,000 rows `small`; time, peak memory and temporaries of each. Children go to `scratch`.
void StoreOpening(const QString& path, const QString& small, const QString& scratch, int rounds);

// Leaving the tab (closing the list) against the same at 1,000 rows, each a moment after the
// opening and with the processor's caches evicted alike.
void LeavingTheTab(const QString& path, const QString& small, int rounds);

// Opening a store whose first 50 rows hold very long scripts against the same with short ones.
void BigScripts(const QString& big, const QString& shorter, const QString& scratch, int rounds);

} // namespace bench
