// trelvane-cli dump: the store as a folder that version control can hold and a review can read:
// one file per script, exactly as stored, and a manifest of every row's values.

#include "cli/commands.h"
#include "cli/console.h"
#include "cli/manifest.h"
#include "cli/portable_name.h"
#include "cli/progress.h"
#include "cli/settings.h"
#include "core/error.h"
#include "core/folders.h"
#include "core/mnemo.h"
#include "core/regular_file.h"
#include "core/safe_file.h"
#include "core/strings.h"
#include "store/file_identity.h"
#include "store/script_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <array>
#include <set>

namespace tv::cli {
namespace {

using store::ScriptColumn;
using store::StoredRow;
using store::StoredValue;

// Longest file name most file systems take, in bytes.
constexpr qsizetype NameMax = 255;

// The files an earlier dump of the folder named: those of its manifest, and those a dump that
// did not finish listed as it began. Nothing for an empty or new folder; anything else in the way
// is refused before a byte is written.
QSet<QString> earlierDump(const QString& dir, const QString& given) {
    const QFileInfo info(dir.chopped(1));
    if (!info.exists() && !info.isSymLink())
        return {};
    if (!info.isDir())
        throw Error(u'"' + given + QStringLiteral("\" is not a folder"));
    const QStringList entries =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return {};
    const bool unfinished = entries.contains(UnfinishedName);
    if (!entries.contains(ManifestName) && !unfinished)
        throw Error(u'"' + given +
                    QStringLiteral("\" is neither empty nor an earlier dump (it holds no ") +
                    ManifestName + QStringLiteral("); nothing written"));
    QSet<QString> files;
    if (entries.contains(ManifestName)) {
        try {
            ManifestFile manifest(dir + ManifestName, dir + ManifestName);
            ManifestRow row;
            while (manifest.next(row))
                if (row.file)
                    files.insert(*row.file);
        } catch (const Error& e) {
            throw Error(u'"' + given + QStringLiteral("\" is neither empty nor an earlier dump: ") +
                        e.message() + QStringLiteral("; nothing written"));
        }
    }
    if (unfinished) {
        RegularFile list(dir + UnfinishedName);
        if (const QString refusal = FolderFileRefusal(list, dir + UnfinishedName);
            !refusal.isEmpty())
            throw Error(refusal);
        for (const QByteArray& name : list.readAll(qint64(1) << 30).split('\n'))
            if (!name.isEmpty() && IsPlainFileName(QString::fromUtf8(name)))
                files.insert(QString::fromUtf8(name));
    }
    return files;
}

// The file's identity on its device, or nothing when nothing stands at path.
std::optional<std::pair<quint64, quint64>> fileIdentity(const QString& path) {
    const store::FileIdentity id = store::EntryIdentityOf(path.toUtf8());
    if (!id.exists)
        return std::nullopt;
    return std::pair{id.device, id.inode};
}

// Removes the files of an earlier dump that this one named no more. Never one that this dump
// wrote or the folder's own files: on a file system that ignores letter case, "main.pas" of the
// earlier dump is "Main.pas" of this one.
void removeFilesGone(const QString& dir, const QSet<QString>& earlier, const QSet<QString>& named) {
    QSet<QString> gone;
    for (const QString& name : earlier)
        if (!named.contains(name) && name != ManifestName && name != UnfinishedName)
            gone.insert(name);
    if (gone.isEmpty())
        return;
    std::set<std::pair<quint64, quint64>> kept;
    for (const QString& name : named)
        if (const auto id = fileIdentity(dir + name))
            kept.insert(*id);
    for (const QString& own : {ManifestName, UnfinishedName})
        if (const auto id = fileIdentity(dir + own))
            kept.insert(*id);
    for (const QString& name : gone) {
        const auto id = fileIdentity(dir + name);
        if (id && !kept.contains(*id))
            RemoveFile(dir + name);
    }
}

// The name a script's file would take from its mnemocode, when that can be a file's name.
std::optional<QString> nameFromMnemocode(const StoredValue& mnemocode) {
    if (mnemocode.cls != StoredValue::Class::Text)
        return std::nullopt;
    const QString name = QString::fromUtf8(mnemocode.bytes);
    // Blanks at either end, a hidden name or one too long would make a file hard to handle; a
    // name one of the systems cannot hold would make the dump unusable there.
    if (name.toUtf8() != mnemocode.bytes || name.isEmpty() || Trim(name) != name ||
        name.startsWith(u'.') || !IsPlainFileName(name) || !IsPortableFileName(name) ||
        mnemocode.bytes.size() + ScriptExtension.size() > NameMax)
        return std::nullopt;
    return name + ScriptExtension;
}

// Each script's file: after its mnemocode where that name is unique in the folder ignoring
// letter case and Unicode normalisation, otherwise after its id ("<id>.pas", then "<id>~2.pas" ...
// while that is taken).
void nameFiles(std::vector<ManifestRow>& rows) {
    QHash<QString, int> uses; // PortableNameKey -> rows wanting it
    std::vector<std::optional<QString>> wanted(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].file)
            continue;
        wanted[i] = nameFromMnemocode(*rows[i].value(ScriptColumn::Mnemocode));
        if (wanted[i])
            ++uses[PortableNameKey(*wanted[i])];
    }
    QSet<QString> taken;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (wanted[i] && uses.value(PortableNameKey(*wanted[i])) == 1) {
            rows[i].file = *wanted[i];
            taken.insert(PortableNameKey(*wanted[i]));
        } else {
            wanted[i].reset();
        }
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].file || wanted[i])
            continue;
        const StoredValue& id = *rows[i].value(ScriptColumn::Id);
        const QString base = id.cls == StoredValue::Class::Integer
                                 ? QString::number(id.integer)
                                 : QStringLiteral("row%1").arg(i + 1);
        QString name = base + ScriptExtension;
        for (int n = 2; taken.contains(PortableNameKey(name)); ++n)
            name = base + u'~' + QString::number(n) + ScriptExtension;
        taken.insert(PortableNameKey(name));
        rows[i].file = name;
    }
}

// Writes the file unless it already holds exactly these bytes, so that a dump over an earlier
// one touches only what changed. Each file is whole or not there.
void writeIfChanged(const QString& path, const QByteArray& bytes) {
    QFile existing(path);
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink() && info.size() == bytes.size() &&
        existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return;
    WriteFileReplacing(path, bytes);
}

} // namespace

int RunDump(const Options& o) {
    const QString given = *o.outDir;
    QString dir = QDir(given).absolutePath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    const QSet<QString> earlier = earlierDump(dir, given);

    StderrNotifier notifier;
    store::ScriptStore store(&notifier);
    UseStoreFile(store, StorePath(o));
    // Both reads see one state of the store.
    const store::ScriptStore::Reading reading(store);

    // The values without the scripts first: the files' names depend on every mnemocode.
    std::vector<ManifestRow> rows;
    store::ScanScriptTable(
        store.FDConn,
        {{ScriptColumn::Id, ScriptColumn::Npp, ScriptColumn::Mnemocode, ScriptColumn::MnemocodeLc,
          ScriptColumn::ItsLib, ScriptColumn::FsScriptClass},
         false,
         true},
        [&](const StoredRow& row) {
            ManifestRow m;
            for (std::size_t i = 0; i < 5; ++i)
                m.values.emplace_back(std::array{ScriptColumn::Id, ScriptColumn::Npp,
                                                 ScriptColumn::Mnemocode, ScriptColumn::MnemocodeLc,
                                                 ScriptColumn::ItsLib}[i],
                                      row.values[i]);
            const StoredValue::Class cls = row.values[5].cls;
            if (cls == StoredValue::Class::Text || cls == StoredValue::Class::Blob) {
                m.file = QString();
                m.blob = cls == StoredValue::Class::Blob;
            }
            rows.push_back(std::move(m));
        });
    const QStringList others = OtherScriptColumns(store.FDConn);
    nameFiles(rows);

    if (!Dir_Create(dir))
        throw Error(QStringLiteral("Cannot create folder \"") + given + u'"');
    // The list of what this dump may write stands in the folder, on disk, before the first file
    // changes, and goes only once the new manifest is in place: a dump stopped half way is known
    // as one, and the next completes it, removing what no row names.
    QSet<QString> named;
    QByteArray list;
    for (const QString& name : earlier)
        list += name.toUtf8() + '\n';
    for (const ManifestRow& m : rows)
        if (m.file) {
            named.insert(*m.file);
            list += m.file->toUtf8() + '\n';
        }
    WriteFileReplacing(dir + UnfinishedName, list);

    // Then the scripts, in the same order, each written as it comes; the flush to disk comes once,
    // before the manifest (a flush per file would cost more than the whole dump).
    FlushBatch scripts;
    Progress progress(o);
    progress.start(qint64(rows.size())); // the first read counted them
    std::size_t at = 0;
    store::ScanScriptTable(store.FDConn, {{ScriptColumn::Id, ScriptColumn::FsScript}, false, true},
                           [&](const StoredRow& row) {
                               if (at >= rows.size() ||
                                   !(row.values[0] == *rows[at].value(ScriptColumn::Id)))
                                   throw Error(QStringLiteral("the rows of fs_scripts came in "
                                                              "another order on a second read"));
                               ManifestRow& m = rows[at++];
                               progress.step();
                               if (!m.file) {
                                   m.values.emplace_back(ScriptColumn::FsScript, row.values[1]);
                                   return;
                               }
                               writeIfChanged(dir + *m.file, row.values[1].bytes);
                           });

    QByteArray manifest = ManifestHead();
    for (std::size_t i = 0; i < rows.size(); ++i)
        manifest += ManifestRowLine(rows[i], i + 1 == rows.size());
    manifest += ManifestTail();
    scripts.flush(); // the scripts are on disk before the manifest that names them
    writeIfChanged(dir + ManifestName, manifest);
    scripts.flush();

    removeFilesGone(dir, earlier, named);
    RemoveFile(dir + UnfinishedName);

    progress.finish();
    for (const QString& column : others)
        PrintMessage(QStringLiteral("warning: column %1 of fs_scripts is not dumped").arg(column));
    return o.strict && !others.isEmpty() ? 1 : 0;
}

} // namespace tv::cli
