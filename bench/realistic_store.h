#pragma once

// The stores every benchmark measures on, shaped like real ones: scripts of 20 to 200 CR LF
// lines with Cyrillic in their text and in some names, one row in twenty a library, about one in
// twenty a script whose uses section names libraries by ${Mnemocode}, npp shuffled, the table's
// standard column order. 100,000 rows make about 320 MB, 1,000,000 about 3.2 GB, so each is made
// once per folder and found there again.

#include "tests/test_data.h"

#include <QString>
#include <QStringList>

namespace bench {

struct RealisticStore {
    QString path;
    int rows = 0;
    QStringList libraries; // mnemocodes of the library rows, in table order
};

// The rows that list first (npp 1 .. bigRows) may hold scripts of bigBytes bytes instead: the
// opening's worst case, beside the realistic store of the same rows.
struct StoreShape {
    int rows = 0;
    int bigRows = 0;
    qsizetype bigBytes = 0;
};

// The folder the stores are kept in: dir when given (kept, and its stores used again), else a
// temporary folder removed when the benchmark ends.
QString StoreFolder(const QString& dir);

// The store of that shape in folder, made first when it is not there yet.
RealisticStore RealisticStoreIn(const QString& folder, const StoreShape& shape);

// The mnemocode of library i, the one the generated uses sections name.
QString LibraryName(int i);

// "uses" and one entry line per name, '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${Name}', the last ending
// with ';', as real scripts name their libraries.
QStringList UsesLines(const QStringList& names);

// A store of another shape, beside the realistic one, for a benchmark about that shape: a new
// file at path with the standard table and rows 0 .. n - 1 as row(i) gives them.
void WriteStore(const QString& path, int n, const tvtest::RowSource& row);

} // namespace bench
