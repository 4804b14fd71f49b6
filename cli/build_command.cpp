// trelvane-cli build: a new store from a dump folder, or from a manifest written by hand for
// scripts kept as files.

#include "cli/commands.h"
#include "cli/manifest.h"
#include "cli/progress.h"
#include "core/error.h"
#include "store/single_value.h"
#include "store/store_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <csignal>

namespace tv::cli {
namespace {

using store::ScriptColumn;
using store::StoredValue;

QString valueWords(const StoredValue& v) {
    switch (v.cls) {
    case StoredValue::Class::Integer:
        return QStringLiteral("the integer %1").arg(v.integer);
    case StoredValue::Class::Real:
        return QStringLiteral("the real %1").arg(v.real, 0, 'g', 17);
    case StoredValue::Class::Text:
        return QStringLiteral("the text \"%1\"").arg(QString::fromUtf8(v.bytes));
    case StoredValue::Class::Blob:
        return QStringLiteral("a blob");
    case StoredValue::Class::Null:
        break;
    }
    return QStringLiteral("null");
}

} // namespace

int RunBuild(const Options& o) {
    const QString given = *o.buildDir;
    const QString dir = QDir(given).absolutePath() + u'/';
    const QString manifestPath = QDir::cleanPath(given + u'/' + ManifestName);
    QFile manifest(dir + ManifestName);
    if (!manifest.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot open file \"%1\". %2")
                        .arg(manifestPath, manifest.errorString()));
    const std::vector<ManifestRow> rows = ParseManifest(manifest.readAll(), manifestPath);
    const auto at = [&](const ManifestRow& row) {
        return QStringLiteral("%1:%2: ").arg(manifestPath).arg(row.line);
    };

    // Rows without an id are numbered after the largest id given.
    qint64 next = 0;
    QHash<qint64, qsizetype> lines;
    for (const ManifestRow& row : rows) {
        const StoredValue* id = row.value(ScriptColumn::Id);
        if (!id || id->cls != StoredValue::Class::Integer)
            continue;
        if (const auto seen = lines.constFind(id->integer); seen != lines.cend())
            throw Error(
                at(row) +
                QStringLiteral("id %1 repeats the id of line %2").arg(id->integer).arg(*seen));
        lines.insert(id->integer, row.line);
        next = std::max(next, id->integer);
    }

    const QString storePath = QFileInfo(*o.out).absoluteFilePath();
    if (!o.force && QFileInfo(storePath).exists())
        throw Error(QStringLiteral("\"%1\" exists; give --force to replace it").arg(*o.out));

    // A file-size limit would kill the program and leave its temporary behind; ignored, it
    // fails the write, and the temporary goes with the error.
    std::signal(SIGXFSZ, SIG_IGN);
    store::StoreBuilder builder(storePath, o.force);
    Progress progress(o);
    progress.start(qint64(rows.size()));
    for (const ManifestRow& row : rows) {
        std::vector<std::pair<ScriptColumn, StoredValue>> values = row.values;
        if (!row.value(ScriptColumn::Id))
            values.emplace_back(ScriptColumn::Id,
                                StoredValue{StoredValue::Class::Integer, ++next, 0, {}});
        if (!row.value(ScriptColumn::MnemocodeLc)) {
            const StoredValue* mnemocode = row.value(ScriptColumn::Mnemocode);
            StoredValue key;
            if (mnemocode->cls == StoredValue::Class::Text)
                key = {StoredValue::Class::Text, 0, 0,
                       store::LibraryKey(QString::fromUtf8(mnemocode->bytes)).toUtf8()};
            values.emplace_back(ScriptColumn::MnemocodeLc, key);
        }
        if (row.file) {
            const QString path = dir + *row.file;
            QFile file(path);
            const bool folder = QFileInfo(path).isDir();
            if (folder || !file.open(QIODevice::ReadOnly))
                throw Error(at(row) + QStringLiteral("Cannot open file \"%1\". %2")
                                          .arg(QDir::cleanPath(given + u'/' + *row.file),
                                               folder ? QStringLiteral("Is a directory")
                                                      : file.errorString()));
            values.emplace_back(
                ScriptColumn::FsScript,
                StoredValue{row.blob ? StoredValue::Class::Blob : StoredValue::Class::Text, 0, 0,
                            file.readAll()});
        }
        if (const auto refused = builder.insert(values)) {
            const QString column = store::ScriptColumnName(refused->column);
            StoredValue value;
            for (const auto& [c, v] : values)
                if (c == refused->column)
                    value = v;
            throw Error(
                at(row) +
                QStringLiteral("%1: the column cannot hold %2").arg(column, valueWords(value)) +
                (refused->held ? QStringLiteral(" (it would become %1)")
                                     .arg(store::StorageClassName(*refused->held))
                               : QString()));
        }
        progress.step();
    }
    builder.finish();
    return 0;
}

} // namespace tv::cli
