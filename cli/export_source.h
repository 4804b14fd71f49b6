#pragma once

// The uses-section walk's partner on the command line: library lookups that tell the row's id,
// writes that --dry-run holds back, and --deep's resolution of the libraries' own sections.

#include "core/line_list.h"
#include "core/mnemo.h"
#include "core/notifier.h"
#include "store/script_store.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace tv::cli {

// A file's bytes as LineList::saveToFile writes them: written, or under dryRun only counted.
qint64 SaveLines(const QString& path, const LineList& lines, bool dryRun);

class ExportSource : public LibrarySource {
public:
    struct Mode {
        bool deep = false;
        bool dryRun = false;
    };
    // vars must outlive the source; notifier shows a failed lookup's statement.
    ExportSource(store::ScriptStore& store, Notifier& notifier, const LineList& vars, Mode mode);

    // The record that --deep's walks of the libraries append to: the current script's.
    void setRecord(WalkResult* record) { record_ = record; }

    QString loadLibrary(const QString& sMnemo) override;
    LibraryScript findLibrary(const QString& sMnemo) override;
    bool libraryFolderReady(const QString& sDir) override;
    std::optional<qint64> saveLibrary(const QString& path, const LineList& lines) override;

private:
    LibraryScript lookUp(const QString& sMnemo);
    LibraryScript resolveDeep(const QString& sMnemo, LibraryScript lib);

    // A library whose own section is being resolved, outermost first.
    struct Open {
        QString key; // the lower-cased mnemocode
        QString name;
        QString path;
    };

    store::ScriptStore& store_;
    Notifier& notifier_;
    const LineList& vars_;
    Mode mode_;
    WalkResult* record_ = nullptr;
    std::vector<Open> open_;
    QHash<QString, LibraryScript> resolved_; // by lower-cased mnemocode, under --deep
    QSet<QString> written_;                  // paths written in this run, under --deep
};

} // namespace tv::cli
