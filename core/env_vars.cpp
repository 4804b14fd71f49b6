#include "core/env_vars.h"

#include "core/strings.h"

namespace tv {

QStringList EnvVars_Defaults() {
    return {QStringLiteral("App_Dir=?") + PathDelim, QStringLiteral("Scr_Dir=FS") + PathDelim,
            QStringLiteral("Lib_Dir=lib") + PathDelim};
}

void EnvVars_Init(LineList& List_EnvVars, const QString& exeFilePath) {
    // Without a real folder nothing is bound or created: a relative library directory would
    // land in whatever the current directory happens to be.
    if (!IsAbsolutePath(exeFilePath))
        return;
    SetMainDir(exeFilePath);
    List_EnvVars.setValue(QStringLiteral("App_Dir"), MainDir());
    Dir_Create(DirName_from_List_EnvVars(&List_EnvVars));
}

QString DirName_from_List_EnvVars(const LineList* List_EnvVars) {
    if (!List_EnvVars || List_EnvVars->count() == 0)
        return QString();
    return Trim(List_EnvVars->valueOf(u"App_Dir")) + Trim(List_EnvVars->valueOf(u"Scr_Dir")) +
           Trim(List_EnvVars->valueOf(u"Lib_Dir"));
}

} // namespace tv
