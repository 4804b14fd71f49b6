#include "core/stored_parse.h"

#include "core/env_vars.h"
#include "core/expansion.h"
#include "core/folders.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace tv {

std::optional<QString> MissingLibraryFolder(const LineList& vars) {
    if (DirExists(DirName_from_List_EnvVars(&vars)))
        return std::nullopt;
    return QStringLiteral("Ошибка! Не найдена папка для выгрузки библиотечных скриптов из БД");
}

StoredScriptParser::StoredScriptParser(LibrarySource& store, const LineList& vars,
                                       StoredParseMode mode)
    : vars_(vars), macros_(vars), files_(mode.dryRun), source_(store, files_, mode.dryRun) {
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
    LineList head;
    head.setText(script.first(rest));
    walk(head, record);
    QString text = head.text();
    const QStringView tail = script.sliced(rest);
    // The section ends at the start of a line, so the tail of a joined script is joined too.
    if (form == TextForm::Joined || LineList::isJoined(tail))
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
    tarvBase_Main_Script_Mnemo_Prepare(source, &script, &vars_, &record);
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
