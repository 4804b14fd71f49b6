#include "core/deep_libraries.h"

#include "core/env_vars.h"
#include "core/expansion.h"
#include "core/strings.h"

namespace tv {

DeepLibraries::DeepLibraries(LibrarySource& base, const LineList& vars)
    : base_(base), vars_(vars) {}

void DeepLibraries::setRecord(WalkResult* record) {
    record_ = record;
    listed_.clear();
    listedUpTo_ = 0;
}

QString DeepLibraries::loadLibrary(const QString& sMnemo) {
    return base_.loadLibrary(sMnemo);
}

LibraryScript DeepLibraries::findLibrary(const QString& sMnemo) {
    LibraryScript lib = base_.findLibrary(sMnemo);
    if (lib.text.isEmpty() || !IsPlainFileName(sMnemo))
        return lib; // nothing of it is written, so nothing in it needs resolving
    return resolve(sMnemo, std::move(lib));
}

// The library's own uses section rewritten and its path macros expanded, once per run, and so
// for the libraries it uses, depth first: a library's file is written once every library it
// names has been. A library met again while its own section is being resolved closes a cycle
// and is not followed.
LibraryScript DeepLibraries::resolve(const QString& sMnemo, LibraryScript lib) {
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
            resolved_.insert(current.key, {current.lib, std::move(current.direct)});
            finished = std::move(current.lib);
            openKeys_.remove(current.key);
            openPaths_.remove(current.path);
            open_.pop_back();
            continue;
        }
        LibraryScript child = base_.findLibrary(ref);
        if (!child.text.isEmpty() && IsPlainFileName(ref)) {
            const QString key = LowerCase(ref);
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

void DeepLibraries::settle(Open& library, const LibraryScript& lib) {
    if (std::optional<WrittenFile> written = library.walk->settle(this, lib))
        library.direct.push_back(*std::move(written));
}

void DeepLibraries::open(const QString& sMnemo, LibraryScript lib) {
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

QString DeepLibraries::cycleText(const QString& key, const QString& sMnemo) const {
    QStringList names;
    for (size_t i = openKeys_.value(key); i < open_.size(); ++i)
        names << open_[i].name;
    names << sMnemo;
    return QStringLiteral("cycle ") + names.join(QStringLiteral(" -> "));
}

bool DeepLibraries::listed(const QString& path) {
    for (; record_ && listedUpTo_ < record_->files.size(); ++listedUpTo_)
        listed_.insert(record_->files[listedUpTo_].path);
    return listed_.contains(path);
}

void DeepLibraries::listEarlier(const QString& key) {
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

bool DeepLibraries::libraryFolderReady(const QString& sDir) {
    return base_.libraryFolderReady(sDir);
}

std::optional<SavedFile> DeepLibraries::saveLibrary(const QString& path, const LineList& lines) {
    if (openPaths_.contains(path))
        return std::nullopt; // written once its own section is resolved
    return base_.saveLibrary(path, lines);
}

} // namespace tv
