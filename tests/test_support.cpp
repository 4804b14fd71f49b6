/*
 * Gives the tests a temporary folder, the message of a raised error, and whole-file reading,
 * writing and listing. A file or folder that cannot be opened or made is reported as a failure of
 * the running test.
 */
#include "tests/test_support.h"

#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tvtest {

TempFolder::TempFolder() : dir_(QDir::tempPath() + QStringLiteral("/trelvane-test-XXXXXX")) {
    EXPECT_TRUE(dir_.isValid());
}

QString ErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const tv::Error& e) {
        // Exceptions of other types pass through to the caller.
        return e.message();
    }
    return QString();
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // ASSERT_TRUE leaves only this function; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

bool Exists(const QString& path) {
    return QFileInfo::exists(path);
}

QStringList Entries(const QString& folder) {
    // Without QDir::Hidden, dot files would be missing from the list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

} // namespace tvtest
