#include "core/mnemo.h"

#include "core/env_vars.h"
#include "core/folders.h"
#include "core/strings.h"

namespace tv {
namespace {

// Notes what became of one reference, when the caller keeps a record.
class Recorder {
public:
    explicit Recorder(WalkResult* result) : result_(result) {}

    void written(const QString& path, std::optional<qint64> bytes, const LibraryScript& lib,
                 const QString& sMnemo) {
        if (result_ && bytes)
            result_->files.push_back({path, *bytes, lib.id, sMnemo});
    }
    void unresolved(qsizetype i, const QString& sMnemo, UnresolvedWhy why) {
        if (result_)
            result_->unresolved.push_back({result_->script, i + 1, sMnemo, why});
    }
    void warning(qsizetype i, const QString& sMnemo, const QString& text) {
        if (result_)
            result_->warnings.push_back({result_->script, i + 1, sMnemo, text});
    }

private:
    WalkResult* result_;
};

} // namespace

LibraryScript LibrarySource::findLibrary(const QString& sMnemo) {
    LibraryScript lib;
    lib.text = loadLibrary(sMnemo);
    lib.found = !lib.text.isEmpty();
    return lib;
}

bool LibrarySource::libraryFolderReady(const QString& sDir) {
    return DirExists(sDir);
}

std::optional<qint64> LibrarySource::saveLibrary(const QString& path, const LineList& lines) {
    return SaveLibraryFile(path, lines);
}

qint64 SaveLibraryFile(const QString& path, const LineList& lines) {
    return lines.saveToFile(path);
}

QString UnresolvedText(UnresolvedWhy why) {
    switch (why) {
    case UnresolvedWhy::NoSuchLibrary:
        return QStringLiteral("no such library");
    case UnresolvedWhy::BlankLibrary:
        return QStringLiteral("blank library");
    case UnresolvedWhy::RefusedFileName:
        break;
    }
    return QStringLiteral("refused file name");
}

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
                                        const LineList* List_EnvVars, WalkResult* result) {
    if (!Q || !List_EnvVars || List_EnvVars->count() == 0)
        return false;
    const QString sDir = DirName_from_List_EnvVars(List_EnvVars);
    if (!Q->libraryFolderReady(sDir) || !scrText || scrText->count() == 0)
        return false;

    Recorder record(result);
    if (result)
        result->sectionEnd = 0;
    LineList ListScr;
    bool InUses = false;
    for (qsizetype i = 0; i < scrText->count(); ++i) {
        QString Sx = Trim(scrText->get(i));
        QString sMnemo;
        if (InUses && !Sx.isEmpty()) {
            sMnemo = Mnemo_Extract(Sx);
            if (!sMnemo.isEmpty()) {
                const LibraryScript lib = Q->findLibrary(sMnemo);
                if (!lib.warning.isEmpty())
                    record.warning(i, sMnemo, lib.warning);
                ListScr.setText(lib.text);
                if (ListScr.count() > 0 && IsPlainFileName(sMnemo)) {
                    const QString path = sDir + sMnemo + QStringLiteral(".pas");
                    record.written(path, Q->saveLibrary(path, ListScr), lib, sMnemo);
                } else {
                    record.unresolved(i, sMnemo,
                                      !lib.found             ? UnresolvedWhy::NoSuchLibrary
                                      : ListScr.count() == 0 ? UnresolvedWhy::BlankLibrary
                                                             : UnresolvedWhy::RefusedFileName);
                }
                ListScr.clear();
                const QString stored = scrText->get(i);
                Sx = Replace_In_String(stored, QStringLiteral("${") + sMnemo + u'}',
                                       sMnemo + QStringLiteral(".pas"), true);
                if (Sx == stored)
                    record.warning(i, sMnemo,
                                   QStringLiteral("reference kept as written (blanks inside its "
                                                  "braces)"));
                scrText->put(i, Sx);
            }
        }
        if (UpperCase(Sx) == u"USES")
            InUses = true;
        if (InUses && !Sx.isEmpty() && Sx.back() == u';') {
            if (result)
                result->sectionEnd = i + 1;
            break; // the section ends here; no later line is read
        }
    }
    return true;
}

} // namespace tv
