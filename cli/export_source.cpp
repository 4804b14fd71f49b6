#include "cli/export_source.h"

#include "core/env_vars.h"
#include "core/expansion.h"
#include "core/safe_file.h"
#include "core/save_encoding.h"
#include "core/strings.h"
#include "store/single_value.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <algorithm>

namespace tv::cli {

qint64 RunFiles::save(const QString& path, const LineList& lines) {
    const QByteArray bytes = SaveEncoding::system().encode(lines.text());
    if (dryRun_)
        return bytes.size();
    const QString at = key(path);
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (written_.value(at) == digest)
        return bytes.size();
    written_.remove(at); // a failed write leaves the file as nobody knows
    WriteFileReplacing(path, bytes);
    written_.insert(at, digest);
    return bytes.size();
}

QString RunFiles::key(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    auto it = folders_.constFind(folder);
    if (it == folders_.constEnd()) {
        const QString resolved = QFileInfo(folder).canonicalFilePath();
        if (resolved.isEmpty()) // not there yet: resolved again once it is
            return path;
        it = folders_.insert(folder, resolved + u'/');
    }
    return *it + path.mid(slash + 1);
}

ExportSource::ExportSource(store::ScriptStore& store, Notifier& notifier, const LineList& vars,
                           Mode mode, RunFiles& files)
    : store_(store), notifier_(notifier), vars_(vars), mode_(mode), files_(files) {}

QString ExportSource::loadLibrary(const QString& sMnemo) {
    return store_.loadLibrary(sMnemo);
}

// The keys read once answer with the row and its id; where they cannot, the window's lookup,
// then the row's id in a statement of its own.
LibraryScript ExportSource::lookUp(const QString& sMnemo) {
    LibraryScript lib;
    if (const auto hit = store_.findIndexed(sMnemo, true); hit && (!hit->found || hit->id)) {
        lib.text = hit->text;
        lib.found = hit->found;
        lib.id = hit->id.value_or(0);
        return lib;
    }
    lib.text = store_.loadLibrary(sMnemo);
    const std::optional<qint64> id = store::FS_IdFromDB(&store_.qTMP, sMnemo, true, &notifier_);
    lib.found = id.has_value();
    lib.id = id.value_or(0);
    return lib;
}

LibraryScript ExportSource::findLibrary(const QString& sMnemo) {
    LibraryScript lib = lookUp(sMnemo);
    if (!mode_.deep || lib.text.isEmpty() || !IsPlainFileName(sMnemo))
        return lib; // nothing of it is written, so nothing in it needs resolving
    return resolveDeep(sMnemo, std::move(lib));
}

// The library's own uses section rewritten and its path macros expanded, once per run; a
// library met again while its own section is being resolved closes a cycle and is not
// followed.
LibraryScript ExportSource::resolveDeep(const QString& sMnemo, LibraryScript lib) {
    const QString key = LowerCase(sMnemo);
    const auto cycleStart =
        std::find_if(open_.begin(), open_.end(), [&](const Open& o) { return o.key == key; });
    if (cycleStart != open_.end()) {
        QStringList names;
        for (auto it = cycleStart; it != open_.end(); ++it)
            names << it->name;
        names << sMnemo;
        lib.warning = QStringLiteral("cycle ") + names.join(QStringLiteral(" -> "));
        return lib;
    }
    if (const auto it = resolved_.constFind(key); it != resolved_.constEnd())
        return *it;

    const QString path = DirName_from_List_EnvVars(&vars_) + sMnemo + QStringLiteral(".pas");
    open_.push_back({key, sMnemo, path});
    struct Close {
        std::vector<Open>& open;
        ~Close() { open.pop_back(); }
    } close{open_};

    LineList text;
    text.setText(lib.text);
    WalkResult own;
    WalkResult* record = record_ ? record_ : &own;
    const QString outer = record->script;
    record->script = sMnemo;
    tarvBase_Main_Script_Mnemo_Prepare(this, &text, &vars_, record);
    tarvBase_Main_Script_EnvVars_Prepare(&text, &vars_);
    record->script = outer;

    lib.text = text.text();
    resolved_.insert(key, lib);
    return lib;
}

bool ExportSource::libraryFolderReady(const QString& sDir) {
    return mode_.dryRun || LibrarySource::libraryFolderReady(sDir);
}

std::optional<qint64> ExportSource::saveLibrary(const QString& path, const LineList& lines) {
    if (mode_.deep) {
        const bool opened =
            std::any_of(open_.begin(), open_.end(), [&](const Open& o) { return o.path == path; });
        if (opened || written_.contains(path))
            return std::nullopt; // written once, with its section resolved
        written_.insert(path);
    }
    return files_.save(path, lines);
}

} // namespace tv::cli
