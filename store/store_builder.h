#pragma once

// A new store file, written whole: the table as the program expects it, filled row by row
// with every value bound, in a hidden temporary beside the target, put in place only once
// complete. The one place where the program writes a store; the window never does.

#include "core/safe_file.h"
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
    // Creates the temporary beside path, with the empty table in it. With replace, a store
    // already at path is opened now, through the engine's locks: it recovers what a writer that
    // died left beside it, and a store that another process holds fails here already. Raises
    // "Cannot create file ..." with the system's reason, or the engine's error.
    StoreBuilder(const QString& path, bool replace);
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

    // Commits and puts the new store at path. Over a store, the new content is copied into it
    // in one transaction of the engine's (its online backup), so that every process that has
    // the file open goes from the old rows to the new under the engine's locks, and a writer's
    // journal or WAL beside it can never be played into the new content. Otherwise the file is
    // flushed and takes the name: over what stood there (a file that is no store, whose
    // permissions it takes) when replace, else only where nothing does; a journal, WAL or
    // shared-memory file left at the name belonged to no store and goes first. Raises "Cannot
    // create file ..." or the engine's error ("database is locked" when another process holds
    // the store); the temporary is gone then, and the old store is as it was.
    void finish();

    const QString& temporaryPath() const { return temp_.path(); }
    // The most bytes a text or blob value may hold.
    qint64 maxValueBytes() const;

private:
    QString path_;
    bool replace_;
    DbHandle store_; // the store at path, when one stands there to be replaced
    NamedTemporary temp_;
    DbHandle db_;
    StmtHandle insert_;
};

} // namespace tv::store
