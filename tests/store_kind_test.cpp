/*
 * Checks how the store types and shows column values, without a ScriptStore: declared type texts
 * are mapped to kinds, field kinds are matched against column kinds, and values are turned into
 * text. Tables of inputs and expected results drive the mapping and the Boolean texts. The last
 * test has no fixed answers: it binds the same bytes to one statement, reads them with both
 * decodings of ReadValue and compares the results.
 */
#include "store/column_reading.h"
#include "store/field_kind.h"
#include "store/field_value.h"
#include "tests/test_support.h"

#include <memory>
#include <random>
#include <sqlite3.h>
#include <vector>

using namespace tv::store;

// Declared types read without regard to case, with lengths, blanks and unsigned markers.
TEST(StoreFieldKind, DeclaredTypesGiveTheirKinds) {
    struct Case {
        const char* declared;
        bool autoInc;
        const char* kind;
        // The length in parentheses for the character kinds, else 0: VARCHAR(100) gives 100, but
        // DECIMAL(10,2) gives 0.
        int size;
    };
    // Whole names matter as well as the parts in them: int alone is Integer, while WHATEVER INT,
    // an unknown name containing it, is LargeInt. The autoInc flag turns the same INTEGER into
    // AutoInc.
    const Case cases[] = {
        {"INTEGER", false, "Integer", 0},
        {"int", false, "Integer", 0},
        {"MediumInt", false, "Integer", 0},
        {"INTEGER", true, "AutoInc", 0},
        {"BIGINT", false, "LargeInt", 0},
        {"int64", false, "LargeInt", 0},
        {"UNSIGNED INTEGER", false, "LongWord", 0},
        {"int unsigned", false, "LongWord", 0},
        {"SMALLINT", false, "SmallInt", 0},
        {"BOOLEAN", false, "Boolean", 0},
        {"bit", false, "Boolean", 0},
        {"YESNO", false, "Boolean", 0},
        {"VARCHAR(100)", false, "String", 100},
        {"varchar ( 20 )", false, "String", 20},
        {"CHARACTER  VARYING(5)", false, "String", 5},
        {"VARCHAR2(7)", false, "String", 7},
        {"CHAR(3)", false, "FixedChar", 3},
        {"NVARCHAR(100)", false, "WideString", 100},
        {"NCHAR(2)", false, "FixedWideChar", 2},
        {"TEXT", false, "WideMemo", 0},
        {"ntext", false, "WideMemo", 0},
        {"NCLOB", false, "WideMemo", 0},
        {"HTML", false, "WideMemo", 0},
        {"REAL", false, "Float", 0},
        {"DECIMAL(10,2)", false, "FMTBcd", 0},
        {"BLOB", false, "Blob", 0},
        {"", false, "Variant", 0},
        {"WHATEVER INT", false, "LargeInt", 0},
    };
    for (const Case& c : cases) {
        const ColumnKind kind = KindOfDeclaredType(QString::fromUtf8(c.declared), c.autoInc);
        EXPECT_EQ(KindName(kind.kind), QString::fromUtf8(c.kind)) << c.declared;
        EXPECT_EQ(kind.size, c.size) << c.declared;
    }
    // Every kind has a name of its own for the type-mismatch message.
    QStringList names;
    // Relies on the kinds being numbered without gaps from 0 and on Guid being the last; a kind
    // added after Guid would need this bound moved.
    for (int k = 0; k <= int(FieldKind::Guid); ++k)
        names << KindName(FieldKind(k));
    EXPECT_FALSE(names.contains(QString()));
    // removeDuplicates returns how many entries it removed, so 0 means that no two kinds share a
    // name.
    EXPECT_EQ(names.removeDuplicates(), 0);
}

// The first argument is the field's kind, the second the column's. An Integer field takes the
// narrower SmallInt but neither LargeInt nor LongWord, and String and WideMemo refuse each other
// in both directions.
TEST(StoreFieldKind, FieldsAcceptTheirFamilyOnly) {
    EXPECT_TRUE(Accepts(FieldKind::AutoInc, FieldKind::Integer)); // a key without AUTOINCREMENT
    EXPECT_TRUE(Accepts(FieldKind::Integer, FieldKind::SmallInt));
    EXPECT_TRUE(Accepts(FieldKind::String, FieldKind::FixedChar));
    EXPECT_FALSE(Accepts(FieldKind::Integer, FieldKind::LargeInt));
    EXPECT_FALSE(Accepts(FieldKind::Integer, FieldKind::LongWord));
    EXPECT_FALSE(Accepts(FieldKind::AutoInc, FieldKind::LargeInt));
    EXPECT_FALSE(Accepts(FieldKind::String, FieldKind::WideString));
    EXPECT_FALSE(Accepts(FieldKind::String, FieldKind::WideMemo));
    EXPECT_FALSE(Accepts(FieldKind::WideMemo, FieldKind::String));
    EXPECT_FALSE(Accepts(FieldKind::Boolean, FieldKind::Integer));
}

TEST(StoreFieldValue, BooleanAndIntegerTexts) {
    struct Case {
        FieldValue value;
        const char* text;
    };
    // Numbers are true when they differ from zero, so 0.5 and -1 both are. Among texts, 1x is true
    // but onx is not, so "on" has to match as a whole, in either case. A leading blank is not
    // skipped, which makes " t" false, and null shows as empty text rather than False.
    const Case booleans[] = {
        {qint64(1), "True"},
        {qint64(2), "True"},
        {qint64(-1), "True"},
        {qint64(0), "False"},
        {0.5, "True"},
        {0.0, "False"},
        {QString("true"), "True"},
        {QString("Yes"), "True"},
        {QString("y"), "True"},
        {QString("1x"), "True"},
        {QString("on"), "True"},
        {QString("ON"), "True"},
        {QString("oN"), "True"},
        {QString("false"), "False"},
        {QString("0"), "False"},
        {QString("onx"), "False"},
        {QString(""), "False"},
        {QString(" t"), "False"},
        {std::monostate(), ""},
    };
    for (const Case& c : booleans)
        EXPECT_EQ(DisplayText(FieldKind::Boolean, c.value), QString::fromUtf8(c.text)) << c.text;

    EXPECT_EQ(DisplayText(FieldKind::Integer, qint64(-1234567)), QString("-1234567"));
    // 3000000000 is above 2147483647, so a value cut to 32 bits on the way would show up here.
    EXPECT_EQ(DisplayText(FieldKind::AutoInc, qint64(3000000000)), QString("3000000000"));
    EXPECT_EQ(AsInt64(qint64(3000000000)), 3000000000);
    EXPECT_EQ(DisplayText(FieldKind::String, std::monostate()), QString());
}

// Text of a UTF-8 store decoded by the program is what the engine's own decoding gives, for
// every stored byte string: well-formed, malformed, with a byte-order mark, U+FFFE and U+FFFF,
// NUL inside, and random bytes; stored as text and as a blob.
TEST(StoreFieldValue, TextDecodedByTheProgramEqualsTheEngines) {
    // Declared before the connection, so it is destroyed after it and the file is closed by the
    // time the folder goes.
    tvtest::TempFolder dir;
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("t.db").toUtf8().constData(), &raw), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    // Decoding by the program is meant for UTF-8 stores, so the comparison below needs this to
    // hold.
    ASSERT_TRUE(StoresUtf8(raw));
    // Two entries are split before the b because a hex escape takes in every hex digit that
    // follows it. The NUL entry passes its length, 10, since a plain literal would end at the NUL.
    std::vector<QByteArray> texts = {
        "",
        "plain",
        "\xD0\x9F\xD1\x80\xD0\xB8",
        "\xEF\xBB\xBFwith mark",
        "a\xEF\xBF\xBE"
        "b",
        "a\xEF\xBF\xBF"
        "b",
        "\xEF\xBF\xBD",
        QByteArray("nul\0inside", 10),
        "\xF0\x9F\x98\x80",
        "\xC0\xAF overlong",
        "\xED\xA0\x80 surrogate",
        "\xF4\x90\x80\x80 too high",
        "cut \xD0",
        "\x80 lone",
        "\xFF\xFE",
    };
    // The fixed seed gives the same byte strings on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int i = 0; i < 300; ++i) {
        QByteArray bytes;
        // Lengths run from 0 to 11. Odd rounds use only bytes from 0x80 to 0xFF, which makes
        // broken sequences frequent; even rounds use the full byte range.
        for (int n = int(rng() % 12); n > 0; --n)
            bytes += char(i % 2 ? 0x80 + rng() % 0x80 : rng() % 0x100);
        texts.push_back(bytes);
    }
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT ?", -1, &stmt, nullptr), SQLITE_OK);
    for (const QByteArray& text : texts) {
        for (const bool blob : {false, true}) {
            if (blob)
                sqlite3_bind_blob(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            const FieldValue byProgram = ReadValue(stmt, 0, FieldKind::Memo, true);
            // The binding survives a reset, so the next step yields the same bytes again. A fresh
            // row is needed because SQLite may convert a column value in place when it is read in
            // another encoding.
            sqlite3_reset(stmt);
            ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
            const FieldValue byEngine = ReadValue(stmt, 0, FieldKind::Memo, false);
            sqlite3_reset(stmt);
            // std::get throws unless the value holds a QString, so both decodings must give text,
            // for blobs and empty input too.
            EXPECT_EQ(std::get<QString>(byProgram), std::get<QString>(byEngine))
                << text.toHex().toStdString() << (blob ? " as a blob" : " as text");
        }
    }
    // Must come before db is released, as sqlite3_close refuses to close a connection with an
    // unfinalized statement.
    sqlite3_finalize(stmt);
}
