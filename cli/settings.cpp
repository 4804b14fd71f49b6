#include "cli/settings.h"

#include "core/env_vars.h"
#include "core/error.h"
#include "core/exe_path.h"
#include "core/folders.h"

#include <QDir>
#include <QFileInfo>

namespace tv::cli {

namespace {

// The executable's folder, refused as the window refuses it when its name is not UTF-8.
QString executableFolder() {
    const QByteArray exePath = ExeFilePathBytes();
    if (const auto problem = ProgramFolderEncodingError(exePath))
        throw Error(*problem);
    const QString path = ExeFilePath();
    if (!IsAbsolutePath(path))
        throw Error(QStringLiteral("The program's own folder is unknown: give --program-dir"));
    return QFileInfo(path).absolutePath();
}

} // namespace

QString ProgramFolder(const Options& o) {
    const QString given = o.programDir ? *o.programDir : executableFolder();
    // No "." or ".." parts, no doubled separator; in the system's own separators.
    QString folder = QDir::toNativeSeparators(QDir(given).absolutePath());
    while (folder.endsWith(PathDelim))
        folder.chop(1);
    return folder + PathDelim;
}

void SetUpPathVariables(LineList& vars, const Options& o) {
    vars.assign(EnvVars_Defaults());
    vars.setValue(QStringLiteral("App_Dir"), ProgramFolder(o));
    vars.setValues(o.vars);
}

QString StorePath(const Options& o) {
    // The connection opens absolute paths only; a relative one names a file in the working folder.
    return o.store ? QFileInfo(*o.store).absoluteFilePath()
                   : ProgramFolder(o) + QStringLiteral("Trelvane.db");
}

void UseStoreFile(store::ScriptStore& store, const QString& path) {
    store.FDConn.setReadOnly(true);
    store.FDConn.setBeforeConnect([path](store::Connection& Sender) {
        Sender.params().setValue(QStringLiteral("Database"), path);
    });
}

} // namespace tv::cli
