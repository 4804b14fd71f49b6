/*
 * Reserves, publishes and discards the hidden file in which a store is built beside its final
 * path. CreateBuildTemporary makes an empty file in the target's own folder and returns its name;
 * once it is filled, PlaceBuiltFile flushes it and renames it onto the target, while
 * RemoveBuildTemporary deletes it instead. Errors name the target, not the temporary file.
 */
#include "store/build_file.h"

#include "core/error.h"
#include "core/safe_file.h"
#include "core/windows_text.h"

#include <QDir>
#include <QFileInfo>
#include <windows.h>

namespace tv::store {
namespace {

Error fileError(const QString& path, DWORD error) {
    return Error(QStringLiteral("Cannot create file \"%1\". %2")
                     .arg(QDir::toNativeSeparators(path), WindowsErrorText(error)));
}

} // namespace

QString CreateBuildTemporary(const QString& path) {
    const QFileInfo info(path);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString name = QDir::toNativeSeparators(
            info.absolutePath() + u'/' + u'.' + info.fileName() + QStringLiteral(".build-") +
            QString::fromLatin1(ReplacingTemporaryName()));
        // CREATE_NEW checks the name and creates the file in one step, so two builders cannot get
        // the same one. A taken name costs one attempt; another error ends the loop.
        const HANDLE h = CreateFileW(WidePath(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return name;
        }
        if (GetLastError() != ERROR_FILE_EXISTS)
            throw fileError(path, GetLastError());
    }
    throw fileError(path, ERROR_FILE_EXISTS);
}

void PlaceBuiltFile(const QString& from, const QString& to, bool replace) {
    const std::wstring source = WidePath(from);
    const HANDLE h = CreateFileW(source.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw fileError(to, GetLastError());
    // The contents must be on disk before the rename, or a crash could leave the final name on an
    // incomplete store.
    const bool flushed = FlushFileBuffers(h);
    // Kept now because CloseHandle may change the thread's last error.
    const DWORD flushError = GetLastError();
    CloseHandle(h);
    if (!flushed)
        throw fileError(to, flushError);
    // Attributes travel with a renamed file, so the hidden one is cleared first and put back if
    // the rename fails.
    SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
    // One rename; without MOVEFILE_REPLACE_EXISTING it refuses a name that is taken. A store
    // that another program holds open cannot be replaced (SQLite opens its files without
    // FILE_SHARE_DELETE): the rename fails and both files stay as they were.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(source.c_str(), WidePath(to).c_str(), flags)) {
        const DWORD error = GetLastError();
        SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_HIDDEN);
        throw fileError(to, error);
    }
}

void RemoveBuildTemporary(const QString& path) {
    DeleteFileW(WidePath(path).c_str());
}

} // namespace tv::store
