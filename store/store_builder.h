#pragma once

// A new store file, written whole: the table as the program expects it, filled row by row
// with every value bound, in a hidden temporary beside the target that is renamed into place
// only once complete. The one place where the program writes a store; the window never does.

#include "store/script_table.h"
#include "store/sqlite_handles.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tv::store {

// The table a built store holds, as the README shows it.
extern const char* const ScriptTableSql;

class StoreBuilder {
public:
    // Creates the temporary beside path, with the empty table in it. Raises "Cannot create
    // file ..." with the system's reason, or the engine's error.
    explicit StoreBuilder(const QString& path);
    StoreBuilder(const StoreBuilder&) = delete;
    StoreBuilder& operator=(const StoreBuilder&) = delete;
    // Removes the temporary unless finish() put it in place.
    ~StoreBuilder();

    // A column whose value the table would not hold as given: the class it would hold instead,
    // or nothing when it refuses the value outright.
    struct Refusal {
        ScriptColumn column;
        std::optional<StoredValue::Class> held;
        bool taken = false; // the id is an earlier row's
    };

    // Inserts one row with these six values (a column left out is null). Nothing when the row
    // went in as given; otherwise the first column that changed or refused its value, and the
    // store must not be finished. Raises the engine's error.
    std::optional<Refusal> insert(const std::vector<std::pair<ScriptColumn, StoredValue>>& row);

    // Commits, flushes the file to disk and renames it to path: over whatever is there when
    // replace, otherwise only when nothing is. Raises "Cannot create file ..." or the engine's
    // error; the temporary is gone then.
    void finish(bool replace);

    const QString& temporaryPath() const { return temp_; }
    // The most bytes a text or blob value may hold.
    qint64 maxValueBytes() const;

private:
    QString path_;
    QString temp_;
    DbHandle db_;
    StmtHandle insert_;
    bool placed_ = false;
};

} // namespace tv::store
