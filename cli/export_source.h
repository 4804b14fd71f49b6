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

// The files of one run, written as LineList::saveToFile writes them, or under dryRun only
// counted. A file that this run already wrote with the same bytes is not written again: the
// libraries that many scripts name are written once.
class RunFiles {
public:
    explicit RunFiles(bool dryRun) : dryRun_(dryRun) {}
    // The bytes the file holds. Raises what LineList::saveToFile raises.
    qint64 save(const QString& path, const LineList& lines);

private:
    // The path with its folder's links resolved, so that two names of one file are one key.
    QString key(const QString& path);

    bool dryRun_;
    QHash<QString, QString> folders_;     // folder as named -> as resolved
    QHash<QString, QByteArray> written_;  // key -> digest of the bytes this run wrote there
};

class ExportSource : public LibrarySource {
public:
    struct Mode {
        bool deep = false;
        bool dryRun = false;
    };
    // vars must outlive the source; notifier shows a failed lookup's statement.
    ExportSource(store::ScriptStore& store, Notifier& notifier, const LineList& vars, Mode mode,
                 RunFiles& files);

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
    RunFiles& files_;
    WalkResult* record_ = nullptr;
    std::vector<Open> open_;
    QHash<QString, LibraryScript> resolved_; // by lower-cased mnemocode, under --deep
    QSet<QString> written_;                  // paths written in this run, under --deep
};

} // namespace tv::cli
