#include "core/stored_parse.h"

#include "core/env_vars.h"
#include "core/error.h"
#include "core/expansion.h"
#include "core/folders.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace tv {
namespace {

// Whether text holds "$(", with which every path macro starts.
template <typename View> bool holdsMacroStart(View text) {
    for (qsizetype at = text.indexOf('$'); at >= 0 && at + 1 < text.size();
         at = text.indexOf('$', at + 1)) {
        if (text[at + 1] == '(')
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> MissingLibraryFolder(const LineList& vars) {
    if (DirExists(DirName_from_List_EnvVars(&vars)))
        return std::nullopt;
    return QStringLiteral("Ошибка! Не найдена папка для выгрузки библиотечных скриптов из БД");
}

StoredScriptParser::StoredScriptParser(LibrarySource& store, const LineList& vars,
                                       StoredParseMode mode)
    : vars_(vars), libraryDir_(DirName_from_List_EnvVars(&vars)), macros_(vars),
      files_(mode.dryRun), source_(store, files_, mode.dryRun) {
    if (mode.deep)
        deep_.emplace(source_, vars_);
}

void StoredScriptParser::parse(LineList& script, WalkResult& record) {
    walk(script, record);
    macros_.expand(script);
}

QString StoredScriptParser::parseText(QStringView script, WalkResult& record, TextForm form) {
    const qsizetype sectionEnd = UsesSectionEnd(script);
    const qsizetype rest = sectionEnd < 0 ? script.size() : sectionEnd;
    QString text = walkHead(script.first(rest), record);
    const QStringView tail = script.sliced(rest);
    // The section ends at the start of a line, so the tail of a joined script is joined too.
    const bool joinedTail = form == TextForm::Joined || LineList::isJoined(tail);
    if (joinedTail && macros_.keepsLineBreaks() && !holdsMacroStart(tail)) {
        text = expandHead(std::move(text), tail.size());
        text += tail;
        return text;
    }
    if (joinedTail)
        text += tail;
    else
        text += LineList::join(LineList::split(tail));
    // As the lines' own expansion: none for no lines, and the result split into lines anew
    // (which changes nothing where the expansion kept every line break as it was).
    if (!text.isEmpty() && vars_.count() > 0) {
        text = macros_.expand(text);
        if (!macros_.keepsLineBreaks())
            text = LineList::joined(text);
    }
    return text;
}

std::optional<JoinedText> StoredScriptParser::parseUtf8(QByteArrayView script, WalkResult& record) {
    if (!macros_.keepsLineBreaks())
        return std::nullopt;
    // The section is looked for in as few of the first lines as hold it; every line of a
    // joined script ends in LF, so a cut after one leaves whole lines.
    QString lines;
    qsizetype sectionEnd = -1;
    for (qsizetype take = 512;; take *= 4) {
        const qsizetype lf = take < script.size() ? script.indexOf('\n', take) : -1;
        const qsizetype cut = lf < 0 ? script.size() : lf + 1;
        lines = QString::fromUtf8(script.first(cut));
        sectionEnd = UsesSectionEnd(lines);
        if (sectionEnd >= 0 || cut == script.size())
            break;
    }
    if (sectionEnd < 0)
        return std::nullopt;
    qsizetype tailStart = 0; // the section's end in bytes: after as many LFs
    for (qsizetype breaks = QStringView(lines).first(sectionEnd).count(u'\n'); breaks > 0; --breaks)
        tailStart = script.indexOf('\n', tailStart) + 1;
    const QByteArrayView tail = script.sliced(tailStart);
    if (holdsMacroStart(tail))
        return std::nullopt;
    QString text = walkHead(QStringView(lines).first(sectionEnd), record);
    try {
        text = expandHead(text, tail.size()); // its bytes, never fewer than its units
    } catch (const Error&) {
        // Past the limit by the bytes' count: the tail's units decide.
        text = expandHead(text, QString::fromUtf8(tail).size());
    }
    return JoinedText{std::move(text), tail};
}

QString StoredScriptParser::expandHead(QString head, qsizetype tailUnits) const {
    // Every macro starts with "$(" and, as the lines keep their breaks, neither a macro nor its
    // value holds one: no match reaches past the head's last line break, so where the tail
    // holds no "$(" the head alone is expanded, its limit leaving room for the tail.
    if (head.isEmpty() || vars_.count() == 0)
        return head;
    try {
        return macros_.expand(head, ExpansionLimit - tailUnits);
    } catch (const Error&) {
        throw Error(ExpansionTooLongText(ExpansionLimit)); // the limit the whole script has
    }
}

QString StoredScriptParser::walkHead(QStringView lines, WalkResult& record) {
    LineList head;
    head.setText(lines);
    walk(head, record);
    return head.text();
}

void StoredScriptParser::walk(LineList& script, WalkResult& record) {
    LibrarySource* source = &source_;
    if (deep_) {
        deep_->setRecord(&record);
        source = &*deep_;
    }
    const auto release = qScopeGuard([this] {
        if (deep_)
            deep_->setRecord(nullptr);
    });
    if (vars_.count() > 0) // as tarvBase_Main_Script_Mnemo_Prepare, with the folder named once
        ResolveUsesSection(source, &script, libraryDir_, &record);
}

QString StoredScriptParser::Source::loadLibrary(const QString& sMnemo) {
    return store_.loadLibrary(sMnemo);
}

LibraryScript StoredScriptParser::Source::findLibrary(const QString& sMnemo) {
    return store_.findLibrary(sMnemo);
}

bool StoredScriptParser::Source::libraryFolderReady(const QString& sDir) {
    if (dryRun_ || (!readyFolder_.isNull() && sDir == readyFolder_))
        return true;
    if (!LibrarySource::libraryFolderReady(sDir))
        return false;
    readyFolder_ = sDir;
    return true;
}

std::optional<SavedFile> StoredScriptParser::Source::saveLibrary(const QString& path,
                                                                 const LineList& lines) {
    return files_.save(path, lines.text(), RunFiles::Role::Library,
                       QFileInfo(path).completeBaseName());
}

} // namespace tv
