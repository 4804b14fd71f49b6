/*
 * Walks a script's uses section, saves each referenced library as a .pas file and puts that file's
 * name in place of the reference. ResolveUsesSection alternates next(), findLibrary() and settle()
 * until next() gives an empty mnemocode. settle() works on the line and mnemocode that the
 * preceding next() left in the walk, so the two must be called in turn.
 */
#include "core/mnemo.h"

#include "core/env_vars.h"
#include "core/folders.h"
#include "core/strings.h"

namespace tv {
LibraryScript LibrarySource::findLibrary(const QString& sMnemo) {
    LibraryScript lib;
    lib.text = loadLibrary(sMnemo);
    lib.found = !lib.text.isEmpty();
    return lib;
}

bool LibrarySource::libraryFolderReady(const QString& sDir) {
    return DirExists(sDir);
}

std::optional<SavedFile> LibrarySource::saveLibrary(const QString& path, const LineList& lines) {
    // This default writes on every call, so earlier stays false and the result is never empty.
    return SavedFile{SaveLibraryFile(path, lines), false};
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

// An empty name passes this test; the loop in ResolveUsesSection stops at one before settle()
// could use it.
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

UsesWalk::UsesWalk(LineList* scrText, QString sDir, WalkResult* result, QString script)
    : scrText_(scrText), sDir_(std::move(sDir)), result_(result), script_(std::move(script)) {
    // Only the section end starts afresh; the lists keep what earlier walks recorded.
    if (result_)
        result_->sectionEnd = 0;
}

QString UsesWalk::next() {
    while (!scanner_.ended() && scanner_.lines() < scrText_->count()) {
        const std::optional<UsesReference> reference =
            scanner_.read(scrText_->get(scanner_.lines()));
        // Recorded before the return below, so that an end met on the same line as a reference is
        // not lost.
        if (scanner_.ended() && result_)
            result_->sectionEnd = scanner_.lines();
        if (reference) {
            // The scanner counts lines from 1 and the list from 0.
            i_ = reference->line - 1;
            sMnemo_ = reference->mnemocode;
            return sMnemo_; // settle() rewrites it
        }
    }
    return QString();
}

qsizetype UsesSectionEnd(QStringView text) {
    return ScanUsesSection(text).end;
}

std::optional<WrittenFile> UsesWalk::settle(LibrarySource* Q, const LibraryScript& lib) {
    const qsizetype line = i_ + 1;
    if (result_ && !lib.warning.isEmpty())
        result_->warnings.push_back({script_, line, sMnemo_, lib.warning});
    LineList ListScr;
    ListScr.setText(lib.text);
    std::optional<WrittenFile> written;
    // When saveLibrary returns nothing, no file is recorded, yet the reference is still rewritten
    // below.
    if (ListScr.count() > 0 && IsPlainFileName(sMnemo_)) {
        const QString path = sDir_ + sMnemo_ + QStringLiteral(".pas");
        if (const std::optional<SavedFile> saved = Q->saveLibrary(path, ListScr))
            written = WrittenFile{path, saved->bytes, lib.id, sMnemo_, saved->earlier};
        if (result_ && written)
            result_->files.push_back(*written);
    } else if (result_) {
        // A missing library also has no lines, so found is tested first; otherwise it would be
        // reported as blank.
        const UnresolvedWhy why = !lib.found             ? UnresolvedWhy::NoSuchLibrary
                                  : ListScr.count() == 0 ? UnresolvedWhy::BlankLibrary
                                                         : UnresolvedWhy::RefusedFileName;
        result_->unresolved.push_back({script_, line, sMnemo_, why});
    }
    // The rewrite happens even for a missing, blank or refused library: "${Utils}" becomes
    // "Utils.pas" in each case.
    const QString stored = scrText_->get(i_);
    const QString rewritten = Replace_In_String(stored, QStringLiteral("${") + sMnemo_ + u'}',
                                                sMnemo_ + QStringLiteral(".pas"), true);
    // An unchanged line means the exact form "${" + mnemocode + "}" does not occur in it.
    if (rewritten == stored && result_)
        result_->warnings.push_back(
            {script_, line, sMnemo_,
             QStringLiteral("reference kept as written (blanks inside its braces)")});
    // put notifies the list's observer even when the line is unchanged.
    scrText_->put(i_, rewritten);
    return written;
}

bool tarvBase_Main_Script_Mnemo_Prepare(LibrarySource* Q, LineList* scrText,
                                        const LineList* List_EnvVars, WalkResult* result) {
    // The library directory is derived from the variables, so an absent or empty list stops the
    // walk before it starts.
    if (!Q || !List_EnvVars || List_EnvVars->count() == 0)
        return false;
    return ResolveUsesSection(Q, scrText, DirName_from_List_EnvVars(List_EnvVars), result);
}

bool ResolveUsesSection(LibrarySource* Q, LineList* scrText, const QString& sDir,
                        WalkResult* result) {
    if (!Q || !Q->libraryFolderReady(sDir) || !scrText || scrText->count() == 0)
        return false;
    UsesWalk walk(scrText, sDir, result, result ? result->script : QString());
    for (QString sMnemo = walk.next(); !sMnemo.isEmpty(); sMnemo = walk.next())
        walk.settle(Q, Q->findLibrary(sMnemo));
    // True means that the walk ran, not that every library was found; unresolved references show
    // only in result.
    return true;
}

} // namespace tv
