// trelvane-cli export: the database tab's parse of one script or of every script.

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/script_text.h"
#include "cli/settings.h"
#include "core/env_vars.h"
#include "core/error.h"
#include "core/error_text.h"
#include "core/folders.h"
#include "core/safe_file.h"
#include "core/stored_parse.h"
#include "core/strings.h"
#include "store/script_rows.h"

#include <QDir>
#include <algorithm>

namespace tv::cli {
namespace {

// --all: every script with a real id that the library lookup would not find ("its_lib = 1" is
// the lookup's own test; IS NOT 1 also takes a null result).
const QString AllFilter = QStringLiteral("id > 0 and (its_lib = 1) is not 1");

// The rows the options name: the script of an id, the script of a mnemocode (the lowest id of
// several), or, read one at a time in the list's order, every script that the library lookup
// would not find.
store::ScriptRowReader selectRows(store::ScriptStore& store, const Options& o) {
    if (o.id) {
        auto rows = store::ReadScriptRows(store.FDConn, QStringLiteral("id = :id"),
                                          {{QStringLiteral("id"), QString::number(*o.id)}});
        if (rows.empty())
            throw Error(QStringLiteral("no script with id %1").arg(*o.id));
        return store::ScriptRowReader(std::move(rows));
    }
    if (o.mnemocode) {
        auto rows = store::ReadScriptRows(
            store.FDConn, QStringLiteral("mnemocode_lc = :mnemocode_lc and id > 0"),
            {{QStringLiteral("mnemocode_lc"), LowerCase(*o.mnemocode)}});
        if (rows.empty())
            throw Error(QStringLiteral("no script with mnemocode \"%1\"").arg(*o.mnemocode));
        const auto lowest = std::min_element(
            rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        return store::ScriptRowReader({*lowest});
    }
    return store::ScriptRowReader(store.FDConn, store::ScriptRead::Text, AllFilter);
}

class Exporter {
public:
    Exporter(store::ScriptStore& store, const LineList& vars, const Options& o)
        : parser_(store, vars, {o.deep, o.dryRun}), vars_(vars), o_(o) {}

    // The parse of one script, as the parse button runs it, into record (which keeps what was
    // done when an error is raised part way).
    void run(const store::ScriptListRow& row, ExportRecord& record) {
        record.walk.script = row.mnemocode;
        result_ = parser_.parse(StripLineEnds(row.fs_script, u"\r\n"), record.walk);
        if (o_.strict) {
            for (WalkWarning& w : LeftoverMacros(result_, vars_, row.mnemocode))
                record.walk.warnings.push_back(std::move(w));
        }
    }

    // The last script's result, its lines joined as LineList::text() joins them.
    const QString& result() const { return result_; }
    RunFiles& files() { return parser_.files(); }

private:
    StoredScriptParser parser_;
    const LineList& vars_;
    const Options& o_;
    QString result_;
};

// --all: the script's result into DIR/<mnemocode>.pas, saved as a library file is.
void writeToFolder(ExportRecord& record, const QString& script, const QString& dir,
                   RunFiles& files) {
    const QString& name = record.mnemocode;
    if (Trim(name).isEmpty() || !IsPlainFileName(name)) {
        record.walk.warnings.push_back(
            {name, 0, QString(), QStringLiteral("refused file name: %1.pas").arg(name)});
        return;
    }
    const QString path = dir + name + QStringLiteral(".pas");
    if (files.writtenAs(path) == RunFiles::Role::Script)
        record.walk.warnings.push_back(
            {name, 0, QString(),
             QStringLiteral("replaces the file of an earlier script: %1").arg(path)});
    record.outputBytes = files.save(path, script, RunFiles::Role::Script, name).bytes;
    record.output = path;
}

// One script: its text to -o OUT or standard output, into the record under --json.
void writeOutput(ExportRecord& record, const QString& script, const Options& o) {
    const QByteArray bytes = EncodeJoined(script, o.crlf);
    record.output = o.out;
    if (o.out)
        record.outputBytes = bytes.size();
    if (o.dryRun)
        return;
    if (o.out || !o.json) {
        Output out(o.out);
        out.write(bytes);
        out.finish();
    } else
        record.text = QString::fromUtf8(bytes);
}

QString outFolder(const Options& o) {
    QString dir = QDir(*o.outDir).absolutePath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    if (!o.dryRun && !Dir_Create(dir))
        throw Error(QStringLiteral("Cannot create folder \"%1\"").arg(*o.outDir));
    return dir;
}

} // namespace

int RunExport(const Options& o) {
    LineList vars;
    SetUpPathVariables(vars, o);
    if (!o.dryRun)
        Dir_Create(DirName_from_List_EnvVars(&vars)); // as the window does at start-up
    // The files of the run reach the disk in one flush, before it reports.
    FlushBatch flushes;
    StderrNotifier notifier;
    store::ScriptStore store(&notifier);
    UseStoreFile(store, StorePath(o));
    // One state of the store for the whole run, so the library keys are read once.
    const store::ScriptStore::Reading reading(store);
    store::ScriptRowReader rows = selectRows(store, o);
    const QString dir = o.all ? outFolder(o) : QString();
    // The parse button's test, before any script: the message box's text, with no full stop.
    if (const std::optional<QString> missing = MissingLibraryFolder(vars); missing && !o.dryRun) {
        PrintMessage(*missing);
        return 1;
    }

    Exporter exporter(store, vars, o);
    std::vector<ExportRecord> records;
    qsizetype warnings = 0;
    qsizetype failed = 0;
    Progress progress(o);
    if (o.all && progress.enabled())
        progress.start(store::DB_Table_Field_AsString(
                           &store.qTMP, QStringLiteral("fs_scripts"), QStringLiteral("count(*)"),
                           AllFilter, QStringLiteral("0"), QString(), true, {}, &notifier)
                           .toLongLong());
    for (store::ScriptListRow row; rows.next(row);) {
        ExportRecord& record = records.emplace_back();
        record.id = row.id;
        record.mnemocode = row.mnemocode;
        try {
            exporter.run(row, record);
            if (o.all)
                writeToFolder(record, exporter.result(), dir, exporter.files());
            else
                writeOutput(record, exporter.result(), o);
        } catch (...) {
            record.error = ErrorLineText(std::current_exception());
            if (!record.error)
                throw;
        }
        warnings += PrintWarnings(record.walk);
        progress.step();
        if (record.error) {
            ++failed;
            PrintMessage(o.all ? ErrorText(record.mnemocode, *record.error) : *record.error);
            if (!o.keepGoing)
                break;
        }
        // Only --json and --dry-run print the records at the end: otherwise none is kept, so
        // memory does not grow with the scripts.
        if (!o.json && !o.dryRun)
            records.pop_back();
    }

    flushes.flush();
    Output out;
    if (o.json && o.all)
        WriteJson(out, records);
    else if (o.json)
        out.write(JsonBytes(RecordJson(records.front())));
    else if (o.dryRun)
        for (const ExportRecord& record : records)
            out.write(DryRunLines(record));
    return failed > 0 || (o.strict && warnings > 0) ? 1 : 0;
}

} // namespace tv::cli
