#pragma once

// The program's store on a file of the benchmark's choosing, whatever the program folder.

#include "store/script_store.h"

#include <memory>

namespace bench {

inline std::unique_ptr<tv::store::ScriptStore> StoreAt(const QString& path,
                                                       tv::Notifier* notifier = nullptr) {
    auto store = std::make_unique<tv::store::ScriptStore>(notifier);
    store->FDConn.setBeforeConnect([path](tv::store::Connection& Sender) {
        Sender.params().setValue(QStringLiteral("Database"), path);
    });
    return store;
}

} // namespace bench
