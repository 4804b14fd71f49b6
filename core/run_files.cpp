#include "core/run_files.h"

#include "core/error.h"
#include "core/safe_file.h"
#include "core/save_encoding.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace tv {

namespace {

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
    // Only a library is written again with the same bytes, by every script that names it: a
    // script's result is written once, so its bytes need no digest.
    QByteArray digest;
    if (role == Role::Library) {
        digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        if (it != written_.constEnd() && it->digest == digest)
            return {bytes.size(), true};
    }
    written_.insert(at, {QByteArray(), role, name}); // a failed write leaves unknown bytes
    WriteFileReplacing(path, bytes);
    written_[at].digest = digest;
    return {bytes.size(), false};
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

} // namespace tv
