/*
 * Serves library text to the uses-section walk on the command line and decides whether a library
 * or script file has to be written in this run. Under deep, a library's own section is resolved
 * first, with a stack of open libraries, and the result is kept by lower-cased name for the
 * scripts that follow. Saves go through the shared RunFiles, which refuses a file claimed in two
 * roles. setRecord has to precede a script's walk, because the paths already listed belong to one
 * record.
 */
#include "cli/export_source.h"

#include "core/env_vars.h"
#include "core/error.h"
#include "core/expansion.h"
#include "core/safe_file.h"
#include "core/save_encoding.h"
#include "core/strings.h"
#include "store/single_value.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <algorithm>

namespace tv::cli {

namespace {

// role and name belong to the save being refused, earlier to the one that came first. The
// multi-argument arg() fills all places in one pass, so a "%1" inside a name or path stays as it
// is.
QString clashText(RunFiles::Role role, const QString& name, const QString& path,
                  const QString& earlier) {
    if (role == RunFiles::Role::Script)
        return QStringLiteral("the result of script \"%1\" would replace the file of library "
                              "${%2} written in this run: %3")
            .arg(name, earlier, path);
    return QStringLiteral("library ${%1} would replace the result of script \"%2\" written in "
                          "this run: %3")
        .arg(name, earlier, path);
}

} // namespace

// A clash of roles is raised ahead of the dry-run branch, so a dry run reports it as well. The
// flag returned is true where the same bytes were already written in this run; a dry run keeps no
// digest and answers false for a repeat too.
SavedFile RunFiles::save(const QString& path, const LineList& lines, Role role,
                         const QString& name) {
    const QByteArray bytes = SaveEncoding::system().encode(lines.text());
    const QString at = key(path);
    const auto it = written_.constFind(at);
    if (it != written_.constEnd() && it->role != role)
        throw Error(clashText(role, name, path, it->name));
    if (dryRun_) {
        written_.insert(at, {QByteArray(), role, name});
        return {bytes.size(), false};
    }
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    if (it != written_.constEnd() && it->digest == digest)
        return {bytes.size(), true};
    written_.insert(at, {QByteArray(), role, name}); // a failed write leaves unknown bytes
    WriteFileReplacing(path, bytes);
    // Set after the write has returned: if the write raises, the entry keeps its empty digest,
    // which no 32-byte SHA-256 equals, so the next save writes again. The entry is looked up
    // afresh because the insert may have invalidated the iterator.
    written_[at].digest = digest;
    return {bytes.size(), false};
}

QString RunFiles::key(const QString& path) {
    // For "out/a.pas" the folder is "out/" and the name "a.pas"; the folder alone is resolved and
    // cached.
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

// Forgets the paths of the previous record, but keeps the resolved libraries and the written
// paths, which serve later scripts too.
void ExportSource::setRecord(WalkResult* record) {
    record_ = record;
    listed_.clear();
    listedUpTo_ = 0;
}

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

// The library's own uses section rewritten and its path macros expanded, once per run, and so
// for the libraries it uses, depth first: a library's file is written once every library it
// names has been. A library met again while its own section is being resolved closes a cycle
// and is not followed.
LibraryScript ExportSource::resolveDeep(const QString& sMnemo, LibraryScript lib) {
    const QString top = LowerCase(sMnemo);
    if (const auto it = resolved_.constFind(top); it != resolved_.constEnd()) {
        listEarlier(top);
        return it->lib;
    }
    open(sMnemo, std::move(lib));
    std::optional<LibraryScript> finished; // the last library closed, for its user to settle
    while (!open_.empty()) {
        Open& current = open_.back();
        if (finished) {
            settle(current, *finished);
            finished.reset();
        }
        const QString ref = current.walk->next();
        if (ref.isEmpty()) {
            tarvBase_Main_Script_EnvVars_Prepare(&current.text, &vars_);
            current.lib.text = current.text.text();
            // The result is copied here before it is moved to finished, and the key and path are
            // dropped before pop_back destroys the entry that current refers to.
            resolved_.insert(current.key, {current.lib, std::move(current.direct)});
            finished = std::move(current.lib);
            openKeys_.remove(current.key);
            openPaths_.remove(current.path);
            open_.pop_back();
            continue;
        }
        LibraryScript child = lookUp(ref);
        if (!child.text.isEmpty() && IsPlainFileName(ref)) {
            const QString key = LowerCase(ref);
            // With A using B and B using A, the second A is still open: it gets the warning "cycle
            // A -> B -> A" and is settled with its text as looked up, while saveLibrary holds back
            // a save to a path that is still open.
            if (openKeys_.contains(key)) {
                child.warning = cycleText(key, ref);
            } else if (const auto it = resolved_.constFind(key); it != resolved_.constEnd()) {
                listEarlier(key);
                child = it->lib;
            } else {
                open(ref, std::move(child));
                continue; // its user settles it once it is resolved
            }
        }
        settle(current, child);
    }
    return std::move(*finished);
}

void ExportSource::settle(Open& library, const LibraryScript& lib) {
    const size_t before = record_ ? record_->files.size() : 0;
    library.walk->settle(this, lib);
    if (record_ && record_->files.size() > before)
        library.direct.push_back(record_->files.back());
}

// The walk is given a pointer to o.text, so an entry must not move while it is open. A deque
// leaves its elements in place when others come and go at the end; a growing vector would not.
void ExportSource::open(const QString& sMnemo, LibraryScript lib) {
    Open& o = open_.emplace_back();
    o.key = LowerCase(sMnemo);
    o.name = sMnemo;
    o.path = DirName_from_List_EnvVars(&vars_) + sMnemo + QStringLiteral(".pas");
    o.text.setText(lib.text);
    o.lib = std::move(lib);
    o.walk =
        std::make_unique<UsesWalk>(&o.text, DirName_from_List_EnvVars(&vars_), record_, sMnemo);
    openKeys_.insert(o.key, open_.size() - 1);
    openPaths_.insert(o.path);
}

QString ExportSource::cycleText(const QString& key, const QString& sMnemo) const {
    QStringList names;
    for (size_t i = openKeys_.value(key); i < open_.size(); ++i)
        names << open_[i].name;
    names << sMnemo;
    return QStringLiteral("cycle ") + names.join(QStringLiteral(" -> "));
}

// Takes in the record's new entries first, so files appended elsewhere since the last call count
// too. This relies on the record growing at its end.
bool ExportSource::listed(const QString& path) {
    for (; record_ && listedUpTo_ < record_->files.size(); ++listedUpTo_)
        listed_.insert(record_->files[listedUpTo_].path);
    return listed_.contains(path);
}

// If A used B and B used C, a later script that names A gets the files of B and C, marked earlier
// and skipped where already listed. seen keeps a shared or circular reference from being visited
// twice.
void ExportSource::listEarlier(const QString& key) {
    if (!record_)
        return;
    QSet<QString> seen{key};
    std::vector<QString> todo{key};
    while (!todo.empty()) {
        const auto it = resolved_.constFind(todo.back());
        todo.pop_back();
        if (it == resolved_.constEnd())
            continue;
        for (const WrittenFile& f : it->direct) {
            if (!listed(f.path)) {
                WrittenFile earlier = f;
                earlier.earlier = true;
                record_->files.push_back(earlier);
            }
            const QString next = LowerCase(f.mnemocode);
            if (!seen.contains(next)) {
                seen.insert(next);
                todo.push_back(next);
            }
        }
    }
}

bool ExportSource::libraryFolderReady(const QString& sDir) {
    return mode_.dryRun || LibrarySource::libraryFolderReady(sDir);
}

// Under deep the first save to a path decides its content for the run: a later one returns the
// stored size with the flag true, or nothing when the current record lists the path. Without deep,
// RunFiles::save compares the bytes.
std::optional<SavedFile> ExportSource::saveLibrary(const QString& path, const LineList& lines) {
    const QString name = QFileInfo(path).completeBaseName();
    if (mode_.deep) {
        if (openPaths_.contains(path))
            return std::nullopt; // written once its own section is resolved
        if (const auto it = written_.constFind(path); it != written_.constEnd()) {
            if (listed(path))
                return std::nullopt; // this script's record names it already
            return SavedFile{*it, true};
        }
        const SavedFile saved = files_.save(path, lines, RunFiles::Role::Library, name);
        written_.insert(path, saved.bytes);
        return saved;
    }
    return files_.save(path, lines, RunFiles::Role::Library, name);
}

} // namespace tv::cli
