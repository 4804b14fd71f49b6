#pragma once

// Every problem of a store that the window would only meet one parse at a time, found in one read
// of it: the rules of check, as findings a front end prints or shows.

#include "store/script_store.h"
#include "store/script_table.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace tv::store {

enum class FindingKind {
    Store,          // the window's own message for the store, its table or a field
    HiddenRow,      // id not above 0: listed, never shown or parsed
    Lowercase,      // mnemocode_lc is not the lookup's key of mnemocode
    NotALibrary,    // its_lib looks like a library to the list, never to the lookup
    MissingLibrary, // a reference whose key no library row holds
    BlankLibrary,   // the library a reference finds holds a blank script
    RefusedName,    // a reference's mnemocode cannot be a file name
    DuplicateKey,   // library rows sharing one key
    Cycle,          // libraries that reach each other
};

// "store", "hidden_row", "lowercase", ...
const char* FindingKindName(FindingKind kind);

struct Finding {
    FindingKind kind = FindingKind::Store;
    bool error = false;            // else a warning
    std::optional<StoredValue> id; // the row's; none for the store as a whole
    StoredValue mnemocode;         // the row's
    qsizetype line = 0;            // of the row's script, for a reference; 0 otherwise
    QString reference;             // the reference's mnemocode; empty when about no reference
    QString detail;                // what is wrong, in words
};

struct CheckResult {
    // Store findings first, then the rows in the table's order, each with its own findings and
    // then those of its first uses section; key and cycle findings last.
    std::vector<Finding> findings;
    qsizetype rows = 0;
};

// Checks the store in one read transaction, holding no script beyond its own row (only the
// references met, until every library row is known). rowRead is called as each row is read.
// Never raises: a store that cannot be read is a finding.
CheckResult CheckStore(ScriptStore& store, const std::function<void()>& rowRead = {});

// A value as findings quote it: text in double quotes (bytes that are not UTF-8 as \xNN), numbers
// as numbers, null, blobs as x'..'.
QString QuotedValue(const StoredValue& v);

} // namespace tv::store
