#include "core/env_vars.h"

#include "core/exe_path.h"
#include "core/strings.h"

#include <algorithm>
#include <sys/stat.h>

namespace tv {
namespace {

QString& mainDirStorage() {
    static QString dir;
    return dir;
}

// The folder part of a path, trailing separator kept.
QString folderOf(const QString& path) {
    qsizetype cut = path.lastIndexOf(PathDelim);
#ifdef _WIN32
    cut = std::max(cut, path.lastIndexOf(u':'));
#endif
    return path.left(cut + 1);
}

// Makes sure the folder at path (without trailing separator) exists, parents first.
bool ensureFolder(const QString& path) {
    if (path.isEmpty() || DirExists(path))
        return true; // the root, or a relative path's base
    const qsizetype cut = path.lastIndexOf(PathDelim);
    if (cut > 0 && !ensureFolder(path.left(cut)))
        return false;
    return ::mkdir(path.toUtf8().constData(), 0777) == 0 || DirExists(path);
}

} // namespace

const QString& MainDir() {
    return mainDirStorage();
}

QStringList EnvVars_Defaults() {
    return {QStringLiteral("App_Dir=?") + PathDelim, QStringLiteral("Scr_Dir=FS") + PathDelim,
            QStringLiteral("Lib_Dir=lib") + PathDelim};
}

QString ExeFilePath() {
    const QByteArray path = ExeFilePathBytes();
    return IsValidUtf8(path) ? QString::fromUtf8(path) : QString();
}

void EnvVars_Init(LineList& List_EnvVars, const QString& exeFilePath) {
    // Without a real folder nothing is bound or created: a relative library directory would
    // land in whatever the current directory happens to be.
    if (!exeFilePath.startsWith(PathDelim))
        return;
    mainDirStorage() = folderOf(exeFilePath);
    List_EnvVars.setValue(QStringLiteral("App_Dir"), MainDir());
    Dir_Create(DirName_from_List_EnvVars(&List_EnvVars));
}

QString DirName_from_List_EnvVars(const LineList* List_EnvVars) {
    if (!List_EnvVars || List_EnvVars->count() == 0)
        return QString();
    return Trim(List_EnvVars->valueOf(u"App_Dir")) + Trim(List_EnvVars->valueOf(u"Scr_Dir")) +
           Trim(List_EnvVars->valueOf(u"Lib_Dir"));
}

bool DirExists(const QString& path) {
    struct stat st;
    return ::stat(path.toUtf8().constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Dir_Create(const QString& DirName) {
    QString dir = Trim(DirName);
    if (dir.isEmpty())
        return false;
    if (!dir.endsWith(PathDelim))
        dir += PathDelim;
    dir.chop(1);
    return ensureFolder(dir) && DirExists(dir.isEmpty() ? QString(PathDelim) : dir);
}

bool tarvBase_Main_Script_EnvVars_Prepare(LineList* scrText, const LineList* List_EnvVars) {
    if (!scrText || scrText->count() == 0)
        return false;
    if (List_EnvVars && List_EnvVars->count() > 0)
        scrText->setText(tarvBase_Main_Script_EnvVars_Prepare(scrText->text(), List_EnvVars));
    return true;
}

} // namespace tv
