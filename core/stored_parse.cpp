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
bool holdsMacroStart(QStringView text) {
    return text.contains(u"$(");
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

QString StoredScriptParser::parse(QStringView script, WalkResult& record) {
    const qsizetype sectionEnd = UsesSectionEnd(script);
    const qsizetype rest = sectionEnd < 0 ? script.size() : sectionEnd;
    QString text = walkHead(script.first(rest), record);
    const QStringView tail = script.sliced(rest);
    // The section ends at the start of a line, so whether the tail is joined is the tail's own.
    const bool joinedTail = LineList::isJoined(tail);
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

void StoredScriptParser::parse(LineList& script, WalkResult& record) {
    walk(script, record);
    macros_.expand(script);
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
