#include "core/run_files.h"

#include "core/error.h"
#include "core/safe_file.h"
#include "core/save_encoding.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace tv {

namespace {

// The earlier writer of a file has the same name: the file's name is the name and ".pas".
QString clashText(RunFiles::Role role, const QString& name, const QString& path) {
    if (role == RunFiles::Role::Script)
        return QStringLiteral("the result of script \"%1\" would replace the file of library "
                              "${%2} written in this run: %3")
            .arg(name, name, path);
    return QStringLiteral("library ${%1} would replace the result of script \"%2\" written in "
                          "this run: %3")
        .arg(name, name, path);
}

} // namespace

SavedFile RunFiles::save(const QString& path, const QString& joined, Role role,
                         const QString& name) {
    const QByteArray bytes = SaveEncoding::system().encode(joined);
    Written* earlier = find(path);
    if (earlier && earlier->role != role)
        throw Error(clashText(role, name, path));
    if (dryRun_) {
        place(path) = {QByteArray(), role};
        return {bytes.size(), false};
    }
    // Only a library is written again with the same bytes, by every script that names it: a
    // script's result is written once, so its bytes need no digest.
    QByteArray digest;
    if (role == Role::Library) {
        digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        if (earlier && earlier->digest == digest)
            return {bytes.size(), true};
    }
    Written& entry = place(path);
    entry = {QByteArray(), role}; // a failed write leaves unknown bytes
    WriteFileReplacing(path, bytes);
    entry.digest = digest;
    return {bytes.size(), false};
}

std::optional<RunFiles::Role> RunFiles::writtenAs(const QString& path) {
    const Written* earlier = find(path);
    return earlier ? std::optional<Role>(earlier->role) : std::nullopt;
}

std::pair<QString, QString> RunFiles::split(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash + 1);
    auto it = folders_.constFind(folder);
    if (it == folders_.constEnd()) {
        const QString resolved = QFileInfo(folder).canonicalFilePath();
        if (resolved.isEmpty()) // not there yet: resolved again once it is
            return {folder, path.mid(slash + 1)};
        it = folders_.insert(folder, resolved + u'/');
    }
    return {*it, path.mid(slash + 1)};
}

RunFiles::Written* RunFiles::find(const QString& path) {
    const auto [folder, name] = split(path);
    const auto files = written_.find(folder);
    if (files == written_.end())
        return nullptr;
    const auto it = files->find(name);
    return it == files->end() ? nullptr : &*it;
}

RunFiles::Written& RunFiles::place(const QString& path) {
    const auto [folder, name] = split(path);
    return written_[folder][name];
}

} // namespace tv
