// trelvane-cli list: the grid's rows in the list's order.

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/report.h"
#include "cli/settings.h"
#include "store/script_rows.h"

namespace tv::cli {
namespace {

constexpr qsizetype ChunkBytes = 64 * 1024;

// The rows go out as they are read, a chunk at a time, so nothing held grows with them.
class TextWriter {
public:
    void add(const store::ScriptListRow& row) {
        chunk_ += ListTextLine(row);
        if (chunk_.size() >= ChunkBytes) {
            out_.write(chunk_);
            chunk_.clear();
        }
    }
    void finish() { out_.write(chunk_); }

private:
    QByteArray chunk_ = "npp\tmnemocode\tits_lib\tid\n";
    Output out_;
};

} // namespace

int RunList(const Options& o) {
    StderrNotifier notifier;
    store::ScriptStore store(&notifier);
    UseStoreFile(store, StorePath(o));
    // One state of the store for the run, so the list is read by its sorted keys.
    const store::ScriptStore::Reading reading(store);
    store::ScriptRowReader rows(store.FDConn, store::ScriptRead::None);
    if (o.json) {
        Output out;
        JsonArrayWriter array(out);
        for (store::ScriptListRow row; rows.next(row);)
            array.add(ListJsonObject(row));
        array.finish();
        return 0;
    }
    TextWriter writer;
    for (store::ScriptListRow row; rows.next(row);)
        writer.add(row);
    writer.finish();
    return 0;
}

} // namespace tv::cli
