#include "core/run_files.h"

#include "core/error.h"
#include "core/safe_file.h"
#include "core/save_encoding.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <cstring>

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

// A library is written again with the same bytes by every script that names it: its bytes'
// digest tells, without keeping them.
std::pair<quint64, quint64> digestOf(QByteArrayView bytes) {
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Blake2s_128);
    std::pair<quint64, quint64> out;
    std::memcpy(&out.first, digest.constData(), 8);
    std::memcpy(&out.second, digest.constData() + 8, 8);
    return out;
}

} // namespace

SavedFile RunFiles::save(const QString& path, const QString& joined, Role role,
                         const QString& name) {
    const QByteArray bytes = SaveEncoding::system().encode(joined);
    const QString key = keyOf(path);
    const auto library = libraries_.find(key);
    const bool otherRole =
        role == Role::Script ? library != libraries_.end() : scripts_.contains(key);
    if (otherRole)
        throw Error(clashText(role, name, path));
    if (role == Role::Script) {
        scripts_.insert(key);
        if (!dryRun_)
            WriteFileReplacing(path, bytes);
        return {bytes.size(), false};
    }
    const Digest digest = digestOf(bytes);
    if (library != libraries_.end() && library->bytesKnown && library->bytes == digest)
        return {bytes.size(), true};
    Library& entry = libraries_[key];
    entry = {}; // a failed write leaves unknown bytes
    if (!dryRun_)
        WriteFileReplacing(path, bytes);
    entry = {digest, true};
    return {bytes.size(), false};
}

std::optional<RunFiles::Role> RunFiles::writtenAs(const QString& path) {
    const QString key = keyOf(path);
    if (scripts_.contains(key))
        return Role::Script;
    if (libraries_.contains(key))
        return Role::Library;
    return std::nullopt;
}

QString RunFiles::keyOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return resolvedFolder(path.left(slash + 1)) + path.mid(slash + 1);
}

QString RunFiles::resolvedFolder(const QString& folder) {
    auto it = folders_.constFind(folder);
    if (it == folders_.constEnd()) {
        const QString resolved = QFileInfo(folder).canonicalFilePath();
        if (resolved.isEmpty()) // not there yet: resolved again once it is
            return folder;
        it = folders_.insert(folder, resolved + u'/');
    }
    return *it;
}

} // namespace tv
