// trelvane-cli build: a new store from a dump folder, or from a manifest written by hand for
// scripts kept as files.

#include "cli/commands.h"
#include "cli/manifest.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "cli/std_streams.h"
#include "core/error.h"
#include "core/regular_file.h"
#include "store/single_value.h"
#include "store/store_builder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <limits>

namespace tv::cli {
namespace {

using store::ScriptColumn;
using store::StoredValue;

QString valueWords(const StoredValue& v) {
    switch (v.cls) {
    case StoredValue::Class::Integer:
        return QStringLiteral("the integer ") + QString::number(v.integer);
    case StoredValue::Class::Real:
        return QStringLiteral("the real ") + QString::number(v.real, 'g', 17);
    case StoredValue::Class::Text:
        return QStringLiteral("the text \"") + TerminalText(QString::fromUtf8(v.bytes)) + u'"';
    case StoredValue::Class::Blob:
        return QStringLiteral("a blob");
    case StoredValue::Class::Null:
        break;
    }
    return QStringLiteral("null");
}

// Where a row of the manifest stands, as messages begin.
QString rowAt(const QString& manifestPath, const ManifestRow& row) {
    return manifestPath + u':' + QString::number(row.line) + QStringLiteral(": ");
}

// The manifest read once before the build: its rows counted, the largest id given found, and
// every row checked, so that a manifest that is no manifest writes nothing.
struct ManifestSurvey {
    qint64 rows = 0;
    qint64 largestId = 0;
};

ManifestSurvey survey(const QString& path, const QString& shown) {
    ManifestSurvey out;
    ManifestFile manifest(path, shown);
    ManifestRow row;
    while (manifest.next(row)) {
        ++out.rows;
        const StoredValue* id = row.value(ScriptColumn::Id);
        if (id && id->cls == StoredValue::Class::Integer)
            out.largestId = std::max(out.largestId, id->integer);
    }
    return out;
}

// The line of the first row that gives this id, for the message of a second.
qsizetype firstLineWithId(const QString& path, const QString& shown, qint64 id) {
    ManifestFile manifest(path, shown);
    ManifestRow row;
    while (manifest.next(row)) {
        const StoredValue* given = row.value(ScriptColumn::Id);
        if (given && given->cls == StoredValue::Class::Integer && given->integer == id)
            return row.line;
    }
    return 0;
}

// A script's file of the folder: a regular file standing in it, of a size a value may have.
QByteArray scriptFile(const QString& path, const QString& shown, qint64 limit) {
    RegularFile file(path);
    if (const QString refusal = FolderFileRefusal(file, shown); !refusal.isEmpty())
        throw Error(refusal);
    QByteArray bytes = file.size() > limit ? QByteArray() : file.readAll(limit);
    if (file.size() > limit || bytes.size() > limit)
        throw Error(u'"' + shown +
                    QStringLiteral("\" is larger than a value of the store may be (") +
                    QString::number(limit) + QStringLiteral(" bytes)"));
    return bytes;
}

} // namespace

int RunBuild(const Options& o) {
    const QString given = *o.buildDir;
    const QString dir = QDir(given).absolutePath() + u'/';
    const auto shownPath = [&](const QString& name) {
        return QDir::cleanPath(given + u'/' + name);
    };
    const QString manifestPath = shownPath(ManifestName);
    if (QFileInfo::exists(dir + UnfinishedName) || QFileInfo(dir + UnfinishedName).isSymLink())
        throw Error(u'"' + given +
                    QStringLiteral("\" holds a dump that did not finish (it was stopped while it "
                                   "wrote); run dump into it again to complete it"));
    const ManifestSurvey surveyed = survey(dir + ManifestName, manifestPath);

    const QString storePath = QFileInfo(*o.out).absoluteFilePath();
    if (!o.force && QFileInfo(storePath).exists())
        throw Error(u'"' + *o.out + QStringLiteral("\" exists; give --force to replace it"));

    // A file-size limit would kill the program and leave its temporary behind; ignored, it
    // fails the write, and the temporary goes with the error.
    FailWritesPastFileSizeLimit();
    store::StoreBuilder builder(storePath);
    const qint64 limit = builder.maxValueBytes();
    Progress progress(o);
    progress.start(surveyed.rows);
    // Rows without an id are numbered after the largest id given.
    qint64 next = surveyed.largestId;
    ManifestFile manifest(dir + ManifestName, manifestPath);
    ManifestRow row;
    std::vector<std::pair<ScriptColumn, StoredValue>> values;
    while (manifest.next(row)) {
        const QString at = rowAt(manifestPath, row);
        values = row.values;
        if (!row.value(ScriptColumn::Id)) {
            if (next == std::numeric_limits<qint64>::max())
                throw Error(at +
                            QStringLiteral("the row gives no id, and none is left after "
                                           "the largest, ") +
                            QString::number(next));
            values.emplace_back(ScriptColumn::Id,
                                StoredValue{StoredValue::Class::Integer, ++next, 0, {}});
        }
        if (!row.value(ScriptColumn::MnemocodeLc)) {
            const StoredValue* mnemocode = row.value(ScriptColumn::Mnemocode);
            StoredValue key;
            if (mnemocode->cls == StoredValue::Class::Text)
                key = {StoredValue::Class::Text, 0, 0,
                       store::LibraryKey(QString::fromUtf8(mnemocode->bytes)).toUtf8()};
            values.emplace_back(ScriptColumn::MnemocodeLc, key);
        }
        if (row.file) {
            try {
                values.emplace_back(
                    ScriptColumn::FsScript,
                    StoredValue{row.blob ? StoredValue::Class::Blob : StoredValue::Class::Text, 0,
                                0, scriptFile(dir + *row.file, shownPath(*row.file), limit)});
            } catch (const Error& e) {
                throw Error(at + e.message());
            }
        }
        if (const auto refused = builder.insert(values)) {
            StoredValue value;
            for (const auto& [c, v] : values)
                if (c == refused->column)
                    value = v;
            if (refused->taken)
                throw Error(at + QStringLiteral("id ") + QString::number(value.integer) +
                            QStringLiteral(" repeats the id of line ") +
                            QString::number(
                                firstLineWithId(dir + ManifestName, manifestPath, value.integer)));
            throw Error(at + store::ScriptColumnName(refused->column) +
                        QStringLiteral(": the column cannot hold ") + valueWords(value) +
                        (refused->held ? QStringLiteral(" (it would become ") +
                                             store::StorageClassName(*refused->held) + u')'
                                       : QString()));
        }
        progress.step();
    }
    builder.finish(o.force);
    return 0;
}

} // namespace tv::cli
