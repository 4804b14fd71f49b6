#include "core/folders.h"

#include "core/exe_path.h"
#include "core/strings.h"

namespace tv {
namespace {

QString& mainDirStorage() {
    static QString dir;
    return dir;
}

// The folder part of a path, trailing separator kept.
QString folderOf(const QString& path) {
    return path.left(path.lastIndexOf(PathDelim) + 1);
}

// Makes sure the folder at path (without trailing separator) exists, parents first.
bool ensureFolder(const QString& path) {
    if (path.isEmpty() || DirExists(path))
        return true; // the root, or a relative path's base
    const qsizetype cut = path.lastIndexOf(PathDelim);
    if (cut > FolderRootLength(path) && !ensureFolder(path.left(cut)))
        return false;
    return MakeOneFolder(path) || DirExists(path);
}

} // namespace

const QString& MainDir() {
    return mainDirStorage();
}

void SetMainDir(const QString& exeFilePath) {
    mainDirStorage() = folderOf(NativeSeparators(exeFilePath));
}

QString ExeFilePath() {
    const QByteArray path = ExeFilePathBytes();
    return IsValidUtf8(path) ? QString::fromUtf8(path) : QString();
}

bool Dir_Create(const QString& DirName) {
    QString dir = NativeSeparators(Trim(DirName));
    if (dir.isEmpty())
        return false;
    if (!dir.endsWith(PathDelim))
        dir += PathDelim;
    dir.chop(1);
    return ensureFolder(dir) && DirExists(dir.isEmpty() ? QString(PathDelim) : dir);
}

} // namespace tv
