#include "core/mnemo.h"

#include "core/env_vars.h"
#include "core/folders.h"
#include "core/strings.h"

namespace tv {

QString Mnemo_Extract(QString Sx) {
    Sx = Trim(Sx);
    const qsizetype p = Pos(QStringLiteral("${"), Sx);
    if (p == 0)
        return QString();
    Sx = Trim(Delete_start_String(Sx, p + 1));
    const qsizetype q = Pos(QStringLiteral("}"), Sx);
    if (q == 0)
        return QString();
    return Trim(Delete_end_String(Sx, q));
}

bool IsPlainFileName(const QString& sMnemo) {
    if (sMnemo == u"." || sMnemo == u"..")
        return false;
    for (qsizetype i = 0; i < sMnemo.size(); ++i) {
        const QChar c = sMnemo[i];
        // Below U+0020 a name could be cut short at the system call (U+0000).
        if (c == u'\\' || c == u'/' || c == u':' || c.unicode() < 0x20)
            return false;
        // An unpaired surrogate has no UTF-8 form: every such name would become the same "?".
        if (c.isHighSurrogate() && (i + 1 == sMnemo.size() || !sMnemo[i + 1].isLowSurrogate()))
            return false;
        if (c.isLowSurrogate() && (i == 0 || !sMnemo[i - 1].isHighSurrogate()))
            return false;
    }
    return true;
}

bool tarvBase_Main_Script_Mnemo_Prepare(LibrarySource* Q, LineList* scrText,
                                        const LineList* List_EnvVars) {
    if (!Q || !List_EnvVars || List_EnvVars->count() == 0)
        return false;
    const QString sDir = DirName_from_List_EnvVars(List_EnvVars);
    if (!DirExists(sDir) || !scrText || scrText->count() == 0)
        return false;

    LineList ListScr;
    bool InUses = false;
    for (qsizetype i = 0; i < scrText->count(); ++i) {
        QString Sx = Trim(scrText->get(i));
        QString sMnemo;
        if (InUses && !Sx.isEmpty()) {
            sMnemo = Mnemo_Extract(Sx);
            if (!sMnemo.isEmpty()) {
                ListScr.setText(Q->loadLibrary(sMnemo));
                if (ListScr.count() > 0 && IsPlainFileName(sMnemo))
                    ListScr.saveToFile(sDir + sMnemo + QStringLiteral(".pas"));
                ListScr.clear();
                Sx = Replace_In_String(scrText->get(i), QStringLiteral("${") + sMnemo + u'}',
                                       sMnemo + QStringLiteral(".pas"), true);
                scrText->put(i, Sx);
            }
        }
        if (UpperCase(Sx) == u"USES")
            InUses = true;
        if (InUses && !Sx.isEmpty() && Sx.back() == u';')
            break; // the section ends here; no later line is read
    }
    return true;
}

} // namespace tv
