// The program's folder taken from the executable's path as bytes.

#include "core/env_vars.h"
#include "core/exe_path.h"
#include "tests/test_support.h"

#include <QDir>
#include <QFileInfo>

using namespace tv;

TEST(ExePath, FolderNamesThatAreNotUtf8AreRefusedAndNamedByteForByte) {
    const struct {
        QByteArray exePath;
        QString error; // empty: the folder can be used
    } cases[] = {
        {"/opt/Trelvane/Trelvane", ""},
        {"/opt/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3/Trelvane", ""},          // UTF-8 Cyrillic
        {"/opt/x/Tr\xCF\xF0.bin", ""},                                   // only the file's own name
        {"/opt/\xCF\xF0\xEE\xE3/Trelvane", "/opt/\\xCF\\xF0\\xEE\\xE3"}, // CP1251
        {"/opt/\xF0\xD2\xCF\xC7/Trelvane", "/opt/\\xF0\\xD2\\xCF\\xC7"}, // KOI8-R
        {"/opt/a\xD0\x9F\xFF/Trelvane", QString::fromUtf8("/opt/aП\\xFF")},
        {"/opt/\xC0\xAF/Trelvane", "/opt/\\xC0\\xAF"},                   // an overlong "/"
        {"/opt/\xED\xA0\x80/Trelvane", "/opt/\\xED\\xA0\\x80"},          // a surrogate
        {"/opt/\xF4\x90\x80\x80/Trelvane", "/opt/\\xF4\\x90\\x80\\x80"}, // past U+10FFFF
    };
    for (const auto& c : cases) {
        const std::optional<QString> error = ProgramFolderEncodingError(c.exePath);
        if (c.error.isEmpty()) {
            EXPECT_FALSE(error.has_value()) << c.exePath.toHex().toStdString();
        } else {
            ASSERT_TRUE(error.has_value()) << c.exePath.toHex().toStdString();
            EXPECT_EQ(*error,
                      QString::fromUtf8("Ошибка! Имя папки программы не в кодировке UTF-8: \"") +
                          c.error + u'"');
        }
    }
}

TEST(ExePath, TheRunningProgramsOwnPath) {
    const QByteArray path = ExeFilePathBytes();
    ASSERT_TRUE(IsAbsolutePath(QString::fromUtf8(path)));
    EXPECT_EQ(QFileInfo(QString::fromUtf8(path)).completeBaseName(), "core_tests");
    EXPECT_EQ(ExeFilePath(), QString::fromUtf8(path));
}

// Without an absolute program path nothing is bound and nothing is created, wherever the
// current directory is.
TEST(ExePath, NoProgramFolderBindsAndCreatesNothing) {
    tvtest::TempFolder cwd;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    for (const QString& exe :
         {QString(), QStringLiteral("Trelvane"), QStringLiteral("bin/Trelvane")}) {
        LineList vars(EnvVars_Defaults());
        EnvVars_Init(vars, exe);
        EXPECT_EQ(vars.lines(), EnvVars_Defaults()) << exe.toStdString();
    }
    QDir::setCurrent(before);
    EXPECT_TRUE(tvtest::Entries(cwd.path()).isEmpty());
}
