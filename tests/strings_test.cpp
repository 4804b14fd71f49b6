/*
 * Checks the text helpers of core/strings.h against tables of inputs with their expected results.
 * The cases sit where such helpers tend to differ: empty text, an index before the first or past
 * the last character, a count that runs over the end, and matches that touch each other. Positions
 * count from 1 in most of the helpers, but IndexOfUnit counts from 0. The tests share no state and
 * can run in any order.
 */
#include "core/strings.h"
#include "tests/test_support.h"

using namespace tv;

// Trimming goes by code value: units up to U+0020, with U+0000 among them, go from both ends,
// while the no-break space U+00A0 stays. Line breaks inside the text stay too, so only the outer
// ones of the x and y case are lost.
TEST(Strings, TrimRemovesCodeUnitsUpToSpaceOnly) {
    const struct {
        QString in, out;
    } cases[] = {
        {tvtest::U16(u"\t\r\n \u0000a b\u0000 \t"), QStringLiteral("a b")},
        {tvtest::U16(u"\u00A0a\u00A0"), tvtest::U16(u"\u00A0a\u00A0")},
        {QStringLiteral("   "), QString()},
        {QStringLiteral("\r\n\r\nx\r\n\r\ny\r\n"), QStringLiteral("x\r\n\r\ny")},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Trim(c.in), c.out) << c.in.toStdString();
    EXPECT_EQ(TrimRight(QStringLiteral("  a \t")), QStringLiteral("  a"));
}

// Full Unicode mapping would turn ß into SS and make the text longer. Here it stays ß, so an index
// into the mapped text still fits the source text.
TEST(Strings, CaseMappingKeepsTheLength) {
    const struct {
        QString in, upper, lower;
    } cases[] = {
        {QStringLiteral("$(app_dir)"), QStringLiteral("$(APP_DIR)"), QStringLiteral("$(app_dir)")},
        {tvtest::U16(u"ß"), tvtest::U16(u"ß"), tvtest::U16(u"ß")},
        {tvtest::U16(u"FS_Библиотека_Ёё"), tvtest::U16(u"FS_БИБЛИОТЕКА_ЁЁ"),
         tvtest::U16(u"fs_библиотека_ёё")},
        // A character outside the BMP is two code units; both stay.
        {tvtest::U16(u"\U00010428x"), tvtest::U16(u"\U00010428X"), tvtest::U16(u"\U00010428x")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UpperCase(c.in), c.upper);
        EXPECT_EQ(LowerCase(c.in), c.lower);
        EXPECT_EQ(UpperCase(c.in).size(), c.in.size());
    }
    EXPECT_TRUE(SameText(u"App_Dir", u"APP_dIR"));
    EXPECT_TRUE(SameText(u"Путь", u"пУТЬ"));
    // SameText does not trim: a blank at the end makes the texts differ.
    EXPECT_FALSE(SameText(u"App_Dir ", u"App_Dir"));
}

TEST(Strings, PositionCopyDelete) {
    // The first match counts, from 1, so "b" in "abcb" is at 2. The result 0 means not found, and
    // an empty needle gives it as well.
    EXPECT_EQ(Pos(QStringLiteral("b"), QStringLiteral("abcb")), 2);
    EXPECT_EQ(Pos(QString(), QStringLiteral("abc")), 0);
    EXPECT_EQ(Pos(QStringLiteral("a"), QString()), 0);
    EXPECT_EQ(Pos(QStringLiteral("abcd"), QStringLiteral("abc")), 0);
    EXPECT_EQ(Pos(QStringLiteral("B"), QStringLiteral("abc")), 0);

    EXPECT_EQ(Copy(QStringLiteral("abcdef"), 2, 3), QStringLiteral("bcd"));
    // A start of 0 acts as 1 and does not shorten the count, so two characters still come back.
    EXPECT_EQ(Copy(QStringLiteral("abc"), 0, 2), QStringLiteral("ab"));
    EXPECT_EQ(Copy(QStringLiteral("abc"), 2, 99), QStringLiteral("bc"));
    EXPECT_EQ(Copy(QStringLiteral("abc"), 4, 1), QString());
    EXPECT_EQ(Copy(QStringLiteral("abc"), 1, -1), QString());

    // Unlike Copy, Delete does nothing for index 0. A count past the end is cut: {3, 9} removes
    // "cd" and leaves "ab".
    const struct {
        qsizetype index, count;
        QString out;
    } deletes[] = {{2, 2, "ad"}, {3, 9, "ab"}, {0, 2, "abcd"}, {5, 1, "abcd"}, {1, 0, "abcd"}};
    for (const auto& d : deletes) {
        QString s = QStringLiteral("abcd");
        Delete(s, d.index, d.count);
        EXPECT_EQ(s, d.out) << d.index << "," << d.count;
    }
}

// The scan runs from left to right without overlaps and does not read its own replacements again.
// So "aaa" gives "ba", and "x" replaced by "xx" ends after one step.
TEST(Strings, ReplaceInString) {
    const struct {
        QString s, srch, repl;
        bool ci;
        QString out;
    } cases[] = {
        {"aaaa", "aa", "b", false, "bb"},
        {"aaa", "aa", "b", false, "ba"},
        {"x", "x", "xx", false, "xx"},
        {"abcb", "b", "", false, "ac"},
        {"aBc", "b", QString(), true, "ac"},
        {"Ab$(X)cD", "$(x)", "-", true, "Ab-cD"},
        {"Ab$(X)cD", "$(x)", "-", false, "Ab$(X)cD"},
        {"abc", "", "z", true, "abc"},
        {"ab", "abc", "z", true, "ab"},
        {"", "a", "z", true, ""},
        {"$(A)$(a)", "$(A)", "$(a)", true, "$(a)$(a)"},
        {tvtest::U16(u"я${ЛИБ}+${либ}"), tvtest::U16(u"${Либ}"), "L", true, tvtest::U16(u"яL+L")},
        // The first unit has other cases: matched through the upper-cased text.
        {"xAbAB", "ab", "-", true, "x--"},
        {tvtest::U16(u"ёЁе"), tvtest::U16(u"ё"), "*", true, tvtest::U16(u"**е")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Replace_In_String(c.s, c.srch, c.repl, c.ci), c.out)
            << c.s.toStdString() << " / " << c.srch.toStdString();
}

// The character at the index goes in both directions: index 2 of "abcdef" leaves "cdef" after it
// and "a" before it. An index below 1 leaves the text whole in both.
TEST(Strings, DeleteStartAndEnd) {
    const struct {
        QString s;
        qsizetype index;
        QString start, end;
    } cases[] = {
        {"abcdef", 2, "cdef", "a"}, {"abcdef", 3, "def", "ab"}, {"abc", 5, "", "abc"},
        {"abc", 0, "abc", "abc"},   {"abc", -1, "abc", "abc"},  {"", 3, "", ""},
        {"abc", 1, "bc", ""},       {"abc", 4, "", "abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Delete_start_String(c.s, c.index), c.start) << c.s.toStdString() << c.index;
        EXPECT_EQ(Delete_end_String(c.s, c.index), c.end) << c.s.toStdString() << c.index;
    }
}

TEST(Strings, IndexOfUnitAcrossVectorBoundaries) {
    for (int size = 0; size < 40; ++size) {
        for (int at = 0; at <= size; ++at) {
            QString text(size, u'x');
            // When at equals size no '$' is placed, so that round expects -1 from every start.
            if (at < size)
                text[at] = u'$';
            // The start goes one past the end of the text, which must give -1 too. With size 20
            // and '$' at 17, a start of 17 finds it and 18 does not.
            for (int from = 0; from <= size + 1; ++from) {
                const qsizetype expected = (at < size && from <= at) ? at : -1;
                ASSERT_EQ(IndexOfUnit(text, u'$', from), expected)
                    << size << " " << at << " " << from;
            }
        }
    }
}
