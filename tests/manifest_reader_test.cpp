// The manifest reader in-process: what it refuses, with the line and words of each refusal, and
// that what it reads does not depend on where the blocks of its input end.

#include "cli/json_reader.h"
#include "cli/manifest.h"
#include "core/error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using tv::cli::JsonReader;
using tv::cli::ManifestReader;
using tv::cli::ManifestRow;
using tv::store::ScriptColumn;
using tv::store::StoredValue;

namespace {

const QByteArray Head = "{\"format\": \"trelvane-fs_scripts 1\",\n\"rows\": [\n";
const QByteArray Tail = "]}\n";

// The rows of text, read through blocks of blockBytes (0: the whole text at once); the message
// of the refusal, when there is one, in error.
std::vector<ManifestRow> read(const QByteArray& text, QString* error = nullptr,
                              qsizetype blockBytes = 0) {
    // The position is shared with the lambda by reference, so it has to live as long as json,
    // which calls the lambda while it reads. In the whole-text branch json gets a view of the
    // caller's bytes instead.
    qsizetype at = 0;
    JsonReader json =
        blockBytes == 0
            ? JsonReader(QByteArrayView(text), QStringLiteral("m.json"))
            : JsonReader(
                  [&](char* buffer, qsizetype size) {
                      // The smallest of three limits wins: room in the buffer, bytes left, and the
                      // block size. A text of 10 bytes with blockBytes 3 and a larger buffer is
                      // handed over as 3, 3, 3 and 1 bytes; after that n is 0, which tells the
                      // reader that the input has ended.
                      const qsizetype n = std::min({size, text.size() - at, blockBytes});
                      std::memcpy(buffer, text.constData() + at, size_t(n));
                      at += n;
                      return n;
                  },
                  QStringLiteral("m.json"));
    std::vector<ManifestRow> rows;
    // Only tv::Error counts as a refusal; another exception leaves this function and fails the
    // test. Without a refusal error keeps what the caller put in it, so an empty string passed in
    // and still empty means the text was accepted.
    try {
        ManifestReader reader(json);
        ManifestRow row;
        // One row object serves the whole loop, and push_back stores a copy of it before the next
        // call fills it again.
        while (reader.next(row))
            rows.push_back(row);
    } catch (const tv::Error& e) {
        if (error)
            *error = e.message();
    }
    // Rows read before a refusal are returned too, so a caller that needs a complete reading has
    // to check error as well.
    return rows;
}

// Gives an empty string for a text that is accepted, which then differs from the message a case
// expects and fails it.
QString refusal(const QByteArray& text) {
    QString error;
    read(text, &error);
    return error;
}

// The extra text goes in just before the closing brace, so further columns must bring their own
// leading comma. A lone "," therefore makes the trailing comma case, and a repeated "its_lib"
// makes the duplicate one.
QByteArray row(const QByteArray& extra) {
    return "{\"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": null" + extra + "}\n";
}

} // namespace

TEST(ManifestReader, Refusals) {
    struct Case {
        const char* name;
        QByteArray text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"empty", "", "m.json:1: the manifest ends where a value should stand"},
        {"no object", "[]", "m.json:1: the manifest is no JSON object"},
        {"no format", "{\"rows\": []}", "m.json:1: \"format\" must be \"trelvane-fs_scripts 1\""},
        {"another format", "{\"format\": \"2\", \"rows\": []}",
         "m.json:1: \"format\" must be \"trelvane-fs_scripts 1\""},
        {"no rows", "{\"format\": \"trelvane-fs_scripts 1\"}",
         "m.json:1: \"rows\" must be an array of rows"},
        {"rows twice", "{\"format\": \"trelvane-fs_scripts 1\", \"rows\": [], \"rows\": []}",
         "m.json:1: key \"rows\" given twice"},
        {"unknown key", "{\"format\": \"trelvane-fs_scripts 1\", \"x\": 1, \"rows\": []}",
         "m.json:1: unknown key \"x\""},
        {"a key with control characters", Head + "{\"a\\u001b[31m\\u0000\": 1}\n" + Tail,
         "m.json:3: unknown column \"a\\x1B[31m\\x00\""},
        {"text after the end", Head + Tail + "x", "m.json:4: text after the end of the manifest"},
        {"trailing comma in rows", Head + row("") + "," + Tail,
         "m.json:4: a row must be a JSON object"},
        {"trailing comma in a row", Head + row(",") + Tail,
         "m.json:3: expected a key in double quotes"},
        {"a row that is no object", Head + "1\n" + Tail, "m.json:3: a row must be a JSON object"},
        {"a column twice", Head + row(", \"its_lib\": 0") + Tail,
         "m.json:3: key \"its_lib\" given twice"},
        {"a row without mnemocode", Head + "{\"its_lib\": 1, \"fs_script\": null}\n" + Tail,
         "m.json:3: the row gives no mnemocode"},
        {"\\u with 0x", Head + row(", \"npp\": \"\\u0x41\"") + Tail,
         "m.json:3: an escape \\u without four hex digits"},
        {"\\u with a sign", Head + row(", \"npp\": \"\\u +41\"") + Tail,
         "m.json:3: an escape \\u without four hex digits"},
        {"\\u with blanks", Head + row(", \"npp\": \"\\u  41\"") + Tail,
         "m.json:3: an escape \\u without four hex digits"},
        {"\\u cut short", Head + row(", \"npp\": \"\\u41\"") + Tail,
         "m.json:3: an escape \\u without four hex digits"},
        {"an unpaired surrogate", Head + row(", \"npp\": \"\\ud800x\"") + Tail,
         "m.json:3: an unpaired surrogate in a string"},
        {"an unknown escape", Head + row(", \"npp\": \"\\x41\"") + Tail,
         "m.json:3: an unknown escape in a string"},
        {"a raw control character", Head + row(", \"npp\": \"a\tb\"") + Tail,
         "m.json:3: a control character inside a string (write it as an escape)"},
        {"bytes that are not UTF-8", Head + row(", \"npp\": \"\xff\"") + Tail,
         "m.json:3: a string that is not UTF-8"},
        {"no closing quote", Head + "{\"mnemocode\": \"A",
         "m.json:3: a string without its closing quote"},
        {"a leading zero", Head + row(", \"npp\": 01") + Tail,
         "m.json:3: npp: \"01\" is not a number"},
        {"a point without digits after", Head + row(", \"npp\": 1.") + Tail,
         "m.json:3: npp: \"1.\" is not a number"},
        {"a point without digits before", Head + row(", \"npp\": -.5") + Tail,
         "m.json:3: npp: \"-.5\" is not a number"},
        {"a plus sign", Head + row(", \"npp\": +1") + Tail, "m.json:3: not a JSON value"},
        {"an exponent without digits", Head + row(", \"npp\": 1e+") + Tail,
         "m.json:3: npp: \"1e+\" is not a number"},
        {"an integer out of range", Head + row(", \"npp\": 9223372036854775808") + Tail,
         "m.json:3: npp: the number 9223372036854775808 is out of range"},
        {"a boolean", Head + row(", \"npp\": true") + Tail,
         "m.json:3: npp: no value a column holds (null, a number, a string, {\"blob\": ...}, "
         "{\"real\": ...} or {\"text_hex\": ...})"},
        {"an odd hex", Head + row(", \"npp\": {\"blob\": \"abc\"}") + Tail,
         "m.json:3: blob takes hex digits in a string"},
        {"hex that is none", Head + row(", \"npp\": {\"text_hex\": \"zz\"}") + Tail,
         "m.json:3: text_hex takes hex digits in a string"},
        {"a file outside the folder",
         Head + "{\"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": {\"file\": \"../x\"}}\n" +
             Tail,
         "m.json:3: fs_script: \"file\" takes the plain name of a file in the folder"},
        {"the manifest as a script's file",
         Head +
             "{\"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": {\"file\": "
             "\"FS_Scripts.json\"}}\n" +
             Tail,
         "m.json:3: fs_script: \"file\" names the manifest itself"},
        {"a file with more",
         Head +
             "{\"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": {\"file\": \"a\", \"blob\": "
             "\"00\"}}\n" +
             Tail,
         "m.json:3: fs_script: a file takes only \"file\" and \"class\""},
        {"a class of its own",
         Head +
             "{\"mnemocode\": \"A\", \"its_lib\": 1, \"fs_script\": {\"file\": \"a\", \"class\": "
             "\"real\"}}\n" +
             Tail,
         "m.json:3: fs_script: \"class\" is \"text\" or \"blob\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole message is compared, with its file name and line number, so a change of
        // wording in the reader has to be made here too. A mismatch does not stop the loop, and
        // the trace names the case.
        EXPECT_EQ(refusal(c.text).toStdString(), c.error);
    }
}

TEST(ManifestReader, ValuesAndTheirLines) {
    const QByteArray text =
        "{\"rows\": [\n"
        "{\"id\": -9223372036854775808, \"npp\": -0.0, \"mnemocode\": \"\\u00e9\\ud83d\\ude00\",\n"
        "  \"its_lib\": 1e2, \"fs_script\": {\"class\": \"blob\", \"file\": \"b.pas\"}},\n"
        "{\"mnemocode\": {\"text_hex\": \"ff\"}, \"its_lib\": {\"real\": \"-inf\"}, "
        "\"fs_script\": \"a\\r\\nb\"}\n"
        "], \"format\": \"trelvane-fs_scripts 1\"}";
    // With blocks of one byte a block ends between any two bytes, so also inside numbers,
    // keywords, escapes and the surrogate pair. Sizes 3 and 64 put the ends elsewhere, and 0 reads
    // the text in one piece for comparison.
    for (qsizetype block : {0, 1, 3, 64}) {
        SCOPED_TRACE(block);
        QString error;
        const std::vector<ManifestRow> rows = read(text, &error, block);
        // These two checks assert because the lines after them index rows[0] and rows[1], which
        // must not happen after a refusal or a short result.
        ASSERT_EQ(error, QString());
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].line, 2);
        EXPECT_EQ(rows[1].line, 4);
        // The lowest qint64 has no positive counterpart, so a reader that parsed the digits first
        // and negated afterwards would overflow here.
        EXPECT_EQ(rows[0].value(ScriptColumn::Id)->integer, std::numeric_limits<qint64>::min());
        // Negative zero compares equal to zero, so only the sign bit shows whether the minus was
        // kept.
        EXPECT_TRUE(std::signbit(rows[0].value(ScriptColumn::Npp)->real));
        EXPECT_EQ(rows[0].value(ScriptColumn::Mnemocode)->bytes, "\xc3\xa9\xf0\x9f\x98\x80");
        // The value of 1e2 is the whole number 100, but written with an exponent it is stored as a
        // real.
        EXPECT_EQ(rows[0].value(ScriptColumn::ItsLib)->cls, StoredValue::Class::Real);
        EXPECT_EQ(rows[0].file, QStringLiteral("b.pas"));
        EXPECT_TRUE(rows[0].blob);
        // The byte ff is not UTF-8, so a plain string holding it would be refused; text_hex
        // carries it as it is.
        EXPECT_EQ(rows[1].value(ScriptColumn::Mnemocode)->bytes, "\xff");
        // JSON has no number for infinity, which is why it comes as a string inside {"real": ...}.
        EXPECT_EQ(rows[1].value(ScriptColumn::ItsLib)->real, -HUGE_VAL);
        EXPECT_EQ(rows[1].value(ScriptColumn::FsScript)->bytes, "a\r\nb");
    }
}
