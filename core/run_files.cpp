#include "core/run_files.h"

#include "core/error.h"
#include "core/folders.h"
#include "core/safe_file.h"
#include "core/save_encoding.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <algorithm>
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

// A 128-bit digest as a key.
std::pair<quint64, quint64> keyOfDigest(QByteArrayView digest) {
    std::pair<quint64, quint64> key;
    std::memcpy(&key.first, digest.data(), 8);
    std::memcpy(&key.second, digest.data() + 8, 8);
    return key;
}

std::pair<quint64, quint64> digestOf(QByteArrayView bytes) {
    return keyOfDigest(QCryptographicHash::hash(bytes, QCryptographicHash::Blake2s_128));
}

} // namespace

SavedFile RunFiles::save(const QString& path, const QString& joined, Role role,
                         const QString& name) {
    return save(path, JoinedText{joined, {}}, role, name);
}

SavedFile RunFiles::save(const QString& path, const JoinedText& joined, Role role,
                         const QString& name) {
    const QByteArray bytes = SaveEncoding::system().encode(joined.text, joined.utf8Tail);
    const Key key = keyOf(path);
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
    // A library is written again with the same bytes by every script that names it: only a
    // library's bytes need a digest.
    const Key digest = dryRun_ ? Key() : digestOf(bytes);
    if (!dryRun_ && library != libraries_.end() && library->bytesKnown && library->bytes == digest)
        return {bytes.size(), true};
    Library& entry = libraries_[key];
    entry = {}; // a failed write leaves unknown bytes
    if (dryRun_)
        return {bytes.size(), false};
    WriteFileReplacing(path, bytes);
    entry = {digest, true};
    return {bytes.size(), false};
}

std::optional<RunFiles::Role> RunFiles::writtenAs(const QString& path) {
    const Key key = keyOf(path);
    if (scripts_.contains(key))
        return Role::Script;
    if (libraries_.contains(key))
        return Role::Library;
    return std::nullopt;
}

RunFiles::Key RunFiles::keyOf(const QString& path) {
    if (path == lastPath_)
        return lastKey_;
    // Qt's own '/' may stand beside the system's separator.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(PathDelim));
    const QString named = path.left(slash + 1);
    const QString folder = resolvedFolder(named);
    QCryptographicHash hash(QCryptographicHash::Blake2s_128);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(folder.utf16()), folder.size() * 2));
    const QStringView name = QStringView(path).sliced(slash + 1);
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(name.utf16()), name.size() * 2));
    const Key key = keyOfDigest(hash.resultView());
    if (folders_.contains(named)) { // resolved for the run: the key holds for it
        lastPath_ = path;
        lastKey_ = key;
    }
    return key;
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
