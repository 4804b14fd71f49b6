/*
 * Checks the bytes a saved line list leaves on disk and the errors it raises when the file cannot
 * be made. Each line ends in CR LF, and the text goes out either in a single-byte set or as UTF-8
 * behind a byte-order mark. Tests that name an encoding run in this process, while the choice made
 * from the locale is checked through a child program.
 */
#include "core/error.h"
#include "core/line_list.h"
#include "tests/test_support.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <functional>

using namespace tv;
using tvtest::ErrorOf;
using tvtest::ReadBytes;

TEST(Save, BytesUnderAPinnedEncoding) {
    const SaveEncoding cp1251 = SaveEncoding::singleByte("CP1251");
    // singleByte() falls back to UTF-8 for a set it cannot use, so stop here rather than fail on
    // confusing bytes below.
    ASSERT_FALSE(cp1251.isUtf8());
    const struct {
        QStringList lines;
        const SaveEncoding& encoding;
        QByteArray bytes;
    } cases[] = {
        {{"x", "y"}, cp1251, QByteArray("x\r\ny\r\n")},
        {{tvtest::U16(u"Я")}, cp1251, QByteArray("\xDF\r\n")},
        // One "?" per code unit the set cannot hold: a character outside the BMP gives two.
        {{tvtest::U16(u"a€中\U0001F600b")}, cp1251, QByteArray("a\x88?\?\?b\r\n")},
        {{}, cp1251, QByteArray()},
        {{"x", "y"}, SaveEncoding::utf8(), QByteArray("\xEF\xBB\xBFx\r\ny\r\n")},
        {{tvtest::U16(u"Я")}, SaveEncoding::utf8(), QByteArray("\xEF\xBB\xBF\xD0\xAF\r\n")},
        {{}, SaveEncoding::utf8(), QByteArray("\xEF\xBB\xBF")},
    };
    tvtest::TempFolder dir;
    // Every case saves over the file of the one before: the empty CP1251 list must leave 0 bytes
    // where the previous case left 8.
    for (const auto& c : cases) {
        LineList list(c.lines);
        list.saveToFile(dir.file("out.pas"), c.encoding);
        EXPECT_EQ(ReadBytes(dir.file("out.pas")).toHex(' '), c.bytes.toHex(' '))
            << c.lines.join('|').toStdString();
    }
}

TEST(Save, EncodingNames) {
    EXPECT_FALSE(SaveEncoding::singleByte("KOI8-R").isUtf8());
    EXPECT_FALSE(SaveEncoding::singleByte("ISO-8859-5").isUtf8());
    // Multi-byte sets, plain ASCII (the C locale) and unknown names are written as UTF-8.
    EXPECT_TRUE(SaveEncoding::singleByte("UTF-8").isUtf8());
    EXPECT_TRUE(SaveEncoding::singleByte("EUC-JP").isUtf8());
    EXPECT_TRUE(SaveEncoding::singleByte("ANSI_X3.4-1968").isUtf8());
    // An unknown name still yields a usable encoding instead of an error.
    EXPECT_TRUE(SaveEncoding::singleByte("no-such-set").isUtf8());
}

TEST(Save, ReplacesALongerFile) {
    tvtest::TempFolder dir;
    // The new content is 4 bytes, so writing over the old file without cutting it would leave 996
    // of these behind.
    tvtest::WriteBytes(dir.file("lib.pas"), QByteArray(1000, 'z'));
    LineList(QStringList{"ab"}).saveToFile(dir.file("lib.pas"), SaveEncoding::singleByte("CP1251"));
    EXPECT_EQ(ReadBytes(dir.file("lib.pas")), QByteArray("ab\r\n"));
}

TEST(Save, FileThatCannotBeCreated) {
    tvtest::TempFolder dir;
    tvtest::WriteBytes(dir.file("plain"), "x");
    QDir().mkdir(dir.file("folder.pas"));
    // In turn: the parent folder is missing, the parent is a plain file, and the target itself is
    // a folder.
    const QString paths[] = {dir.file("missing/lib.pas"), dir.file("plain/lib.pas"),
                             dir.file("folder.pas")};
    for (const QString& path : paths) {
        const QString message = ErrorOf([&] { LineList(QStringList{"a"}).saveToFile(path); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)))
            << message.toStdString();
        // Some reason must follow the prefix; its wording is left open here.
        EXPECT_GT(message.size(), QStringLiteral("Cannot create file \"%1\". ").arg(path).size());
    }
    // A failed save must not create the missing parent folder either.
    EXPECT_FALSE(tvtest::Exists(dir.file("missing")));
}

// A process of its own saves under the locale set for it (the locale is read once per process).
TEST(Save, UsesTheUserLocale) {
    tvtest::TempFolder dir;
    const struct {
        const char* locale;
        QByteArray bytes;
    } cases[] = {
        {"ru_RU.CP1251", QByteArray("\xDFx\r\n")},
        {"C", QByteArray("\xEF\xBB\xBF\xD0\xAFx\r\n")},
    };
    for (const auto& c : cases) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides LANG and the other LC_ variables, so the locale of whoever runs the
        // tests has no influence.
        env.insert("LC_ALL", c.locale);
        child.setProcessEnvironment(env);
        // With the path as its only argument the child saves "Яx" without naming an encoding,
        // which leaves the choice to its locale.
        child.start(QStringLiteral(SAVE_CHILD_PATH), {dir.file("child.pas")});
        ASSERT_TRUE(child.waitForFinished(60000));
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        EXPECT_EQ(ReadBytes(dir.file("child.pas")).toHex(' '), c.bytes.toHex(' ')) << c.locale;
    }
}
