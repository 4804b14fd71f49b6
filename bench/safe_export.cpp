/*
 * Walks one read-only query and hands each row's stored bytes to a replacing file named after its
 * mnemocode, with a single flush batch open around the whole loop.
 */
#include "bench/safe_export.h"

#include "core/safe_file.h"

#include <QByteArray>
#include <cstdio>
#include <sqlite3.h>

namespace bench {

int SafeExport(const QString& store, const QString& out) {
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    // IS NOT 1 also keeps rows whose its_lib is NULL, which <> 1 would drop.
    if (sqlite3_open_v2(store.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "SELECT mnemocode, fs_script FROM fs_scripts WHERE id > 0 AND its_lib "
                           "IS NOT 1",
                           -1, &rows, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 2;
    }
    const QByteArray folder = out.toUtf8() + '/';
    {
        tv::FlushBatch batch;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            const QByteArray path =
                folder + reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)) + ".pas";
            tv::ReplacingFile file(QString::fromUtf8(path));
            file.write(QByteArrayView(static_cast<const char*>(sqlite3_column_blob(rows, 1)),
                                      sqlite3_column_bytes(rows, 1)));
            file.commit();
        }
        // Comes after the last commit, so one flush serves all the files, and before the batch
        // leaves its scope.
        batch.flush();
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    return 0;
}

} // namespace bench
