// trelvane-cli list: the grid's rows in the list's order.

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/report.h"
#include "cli/settings.h"
#include "store/script_rows.h"

#include <QJsonDocument>

namespace tv::cli {
namespace {

constexpr qsizetype ChunkBytes = 64 * 1024;

// The rows go out as they are read, a chunk at a time, so nothing held grows with them. The
// JSON array is the bytes QJsonDocument writes for the whole array, indented alike.
class ListWriter {
public:
    explicit ListWriter(bool json) : json_(json) {
        chunk_ = json_ ? QByteArray("[\n") : QByteArray("npp\tmnemocode\tits_lib\tid\n");
    }

    void add(const store::ScriptListRow& row) {
        if (!json_)
            chunk_ += ListTextLine(row);
        else {
            if (rows_ > 0)
                chunk_ += ",\n";
            const QByteArray object =
                QJsonDocument(ListJsonObject(row)).toJson(QJsonDocument::Indented);
            for (const QByteArray& line : object.trimmed().split('\n'))
                chunk_ += "    " + line + '\n';
            chunk_.chop(1);
        }
        ++rows_;
        if (chunk_.size() >= ChunkBytes) {
            out_.write(chunk_);
            chunk_.clear();
        }
    }

    void finish() {
        if (json_)
            chunk_ += rows_ > 0 ? "\n]\n" : "]\n";
        out_.write(chunk_);
    }

private:
    bool json_;
    qsizetype rows_ = 0;
    QByteArray chunk_;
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
    ListWriter writer(o.json);
    for (store::ScriptListRow row; rows.next(row);)
        writer.add(row);
    writer.finish();
    return 0;
}

} // namespace tv::cli
