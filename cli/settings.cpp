#include "cli/settings.h"

#include "core/env_vars.h"

#include <QDir>
#include <QFileInfo>

namespace tv::cli {

QString ProgramFolder(const Options& o) {
    const QString given = o.programDir ? *o.programDir : QFileInfo(ExeFilePath()).absolutePath();
    QString folder = QDir(given).absolutePath(); // no "." or ".." parts, no doubled "/"
    while (folder.endsWith(PathDelim))
        folder.chop(1);
    return folder + PathDelim;
}

void SetUpPathVariables(LineList& vars, const Options& o) {
    vars.assign(EnvVars_Defaults());
    vars.setValue(QStringLiteral("App_Dir"), ProgramFolder(o));
    for (const auto& [name, value] : o.vars)
        vars.setValue(name, value);
}

QString StorePath(const Options& o) {
    return o.store ? *o.store : ProgramFolder(o) + QStringLiteral("Trelvane.db");
}

void UseStoreFile(store::ScriptStore& store, const QString& path) {
    store.FDConn.setReadOnly(true);
    store.FDConn.setBeforeConnect([path](store::Connection& Sender) {
        Sender.params().setValue(QStringLiteral("Database"), path);
    });
}

} // namespace tv::cli
