// Reading a script the user opens: which character set its bytes are read in, and the files
// that cannot be read.

#include "core/script_file.h"
#include "core/utf8.h"
#include "tests/test_platform.h"
#include "tests/test_support.h"

#include <QDir>

using namespace tv;
using tvtest::U16;

namespace {

const SaveEncoding& cp1251() {
    // Built on the first call and kept until the program ends, so the case tables can hold
    // references to it.
    static const SaveEncoding encoding = SaveEncoding::singleByte("CP1251");
    return encoding;
}

// Spells out each UTF-16 code unit, so that a stray U+FEFF or U+FFFD shows in a failure message.
// U+1F600 becomes "d83d de00".
QString hexUnits(const QString& s) {
    QStringList units;
    for (QChar c : s)
        units << QString::number(c.unicode(), 16);
    return units.join(u' ');
}

} // namespace

// Bytes that are valid UTF-8 are read as UTF-8 whatever the locale. Otherwise the whole file is
// read in the locale's set, and if that is UTF-8 too, each invalid byte becomes one U+FFFD. For
// example DF E0 20 B8 is not UTF-8, because E0 cannot follow DF, so under CP1251 it gives "Яа ё".
TEST(ScriptText, DecodingRule) {
    const struct {
        const char* what;
        QByteArray bytes;
        const SaveEncoding& locale;
        QString text;
    } cases[] = {
        {"UTF-8 under CP1251", "\xD0\xAF x", cp1251(), U16(u"Я x")},
        {"UTF-8 under UTF-8", "\xD0\xAF x", SaveEncoding::utf8(), U16(u"Я x")},
        {"byte-order mark dropped", "\xEF\xBB\xBF\xD0\xAF", cp1251(), U16(u"Я")},
        {"only the first byte-order mark", "\xEF\xBB\xBF\xEF\xBB\xBFx", SaveEncoding::utf8(),
         QChar(0xFEFF) + QStringLiteral("x")}, // (U16 would drop it as a byte-order mark)
        {"empty", "", cp1251(), ""},
        {"U+0000 kept", QByteArray("a\0b", 3), cp1251(), U16(u"a\0b")},
        {"four-byte sequence", "\xF0\x9F\x98\x80", SaveEncoding::utf8(), U16(u"\U0001F600")},
        {"CP1251 under CP1251", "\xDF\xE0 \xB8", cp1251(), U16(u"Яа ё")},
        // With a byte-order mark and then a byte that breaks UTF-8, the whole file is CP1251.
        {"mark then CP1251", "\xEF\xBB\xBF\xDF", cp1251(), U16(u"п»їЯ")},
        {"byte CP1251 leaves undefined", "\x98x\xDF", cp1251(), U16(u"\uFFFDxЯ")},
        {"invalid UTF-8 under UTF-8",
         "a\xDF"
         "b",
         SaveEncoding::utf8(), U16(u"a\uFFFDb")},
        {"one U+FFFD per invalid byte", "\xE2\x82x\xFF\xFE", SaveEncoding::utf8(),
         U16(u"\uFFFD\uFFFDx\uFFFD\uFFFD")},
        {"truncated at the end", "x\xF0\x9F\x98", SaveEncoding::utf8(),
         U16(u"x\uFFFD\uFFFD\uFFFD")},
        {"overlong form", "\xC0\xAF", SaveEncoding::utf8(), U16(u"\uFFFD\uFFFD")},
        {"encoded surrogate", "\xED\xA0\x80", SaveEncoding::utf8(), U16(u"\uFFFD\uFFFD\uFFFD")},
        {"past U+10FFFF", "\xF4\x90\x80\x80", SaveEncoding::utf8(),
         U16(u"\uFFFD\uFFFD\uFFFD\uFFFD")},
        {"mark kept out under lossy UTF-8", "\xEF\xBB\xBF\xFF", SaveEncoding::utf8(),
         U16(u"\uFFFD")},
    };
    for (const auto& c : cases) {
        const QString text = DecodeScriptText(c.bytes, c.locale);
        EXPECT_EQ(hexUnits(text), hexUnits(c.text)) << c.what;
    }
}

// Whatever the single-byte set writes, it reads back as the same text.
TEST(ScriptText, ASingleByteSetReadsWhatItWrites) {
    for (const char* set : {"CP1251", "KOI8-R", "ISO-8859-5"}) {
        const SaveEncoding encoding = SaveEncoding::singleByte(set);
        // Under the UTF-8 fallback the round trip would say nothing about the single-byte set.
        ASSERT_FALSE(encoding.isUtf8()) << set;
        // Every character here exists in all three sets; one that did not would be encoded as "?"
        // and break the comparison.
        const QString text = U16(u"Съешь же ещё этих мягких французских булок\r\n");
        EXPECT_EQ(encoding.decode(encoding.encode(text)), text) << set;
    }
}

// Validity depends on the bytes alone, with no locale involved. A mark and empty input are both
// valid; D0 lacks its continuation byte, and 80 is a continuation byte with no lead.
TEST(ScriptText, Utf8Validity) {
    EXPECT_TRUE(DecodeUtf8Substituting("\xEF\xBB\xBF\xD0\xAF").valid);
    EXPECT_TRUE(DecodeUtf8Substituting("").valid);
    EXPECT_FALSE(DecodeUtf8Substituting("\xD0").valid);
    EXPECT_FALSE(DecodeUtf8Substituting("\x80").valid);
}

TEST(ScriptText, FilesThatCannotBeRead) {
    tvtest::TempFolder dir;
    QDir().mkdir(dir.file("folder.pas"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a plain open would hang the test.
    ASSERT_TRUE(tvtest::MakeFifo(dir.file("fifo.pas").toUtf8()));
    tvtest::WriteBytes(dir.file("plain"), "x");
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {dir.file("missing.pas"), "No such file or directory"},
        {dir.file("folder.pas"), "Is a directory"},
        {dir.file("plain/inner.pas"), "Not a directory"},
        {dir.file("fifo.pas"), "Invalid argument"}, // refused at once, never waited on
    };
    for (const auto& c : cases) {
        // Fresh for each path, so a reason left by the previous case cannot satisfy the check.
        QString reason;
        EXPECT_FALSE(ReadWholeFile(c.path, reason).has_value()) << c.path.toStdString();
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(ScriptText, ReadsAWholeFileLargerThanOneChunk) {
    tvtest::TempFolder dir;
    QByteArray bytes;
    for (int i = 0; i < 200000; ++i)
        bytes.append(char(i * 7));
    tvtest::WriteBytes(dir.file("big.pas"), bytes);
    QString reason;
    const std::optional<QByteArray> read = ReadWholeFile(dir.file("big.pas"), reason);
    // Has to stop the test on failure, because the result is dereferenced next.
    ASSERT_TRUE(read.has_value()) << reason.toStdString();
    EXPECT_EQ(*read, bytes);
    // A successful read leaves the reason empty.
    EXPECT_EQ(reason, QString());
}
