/*
 * Pins how LineList splits and joins text, notifies its observer, refuses bad indexes and treats
 * its lines as Name=Value pairs. Tables state the rules case by case. Two random tests then hold
 * the faster routes to the plain ones: the form checks against split and join, and setValues
 * against repeated setValue calls. Their generators have fixed seeds, so a failing round comes
 * back on the next run.
 */
#include "core/error.h"
#include "core/line_list.h"
#include "tests/test_support.h"

#include <algorithm>
#include <random>

using namespace tv;

namespace {

// Reads the count inside the callback, which shows whether the lines are already in place when the
// notice arrives. The start value -1 keeps "not called yet" apart from an empty list.
struct CountingObserver : LineListObserver {
    int calls = 0;
    qsizetype countSeen = -1;
    void linesChanged(LineList& lines) override {
        ++calls;
        countSeen = lines.count();
    }
};

// The text with its control characters spelled out, for a failure's message.
std::string escaped(const QString& text) {
    std::string out;
    for (const QChar c : text)
        out += c == u'\r'   ? "\\r"
               : c == u'\n' ? "\\n"
               : c == u'\t' ? "\\t"
               : c.isNull() ? "\\0"
                            : QString(c).toStdString();
    return out;
}

} // namespace

TEST(LineList, SplitAndJoin) {
    // CR LF, a lone CR and a lone LF each end a line, so "\n\r" is two breaks and "\r\r\n" is a
    // lone CR followed by a pair. A break at the end opens no further line, and joining ends every
    // line with CR LF, the last one too. Hence "" has no lines while "\r\n" has one empty line.
    const struct {
        QString text;
        QStringList lines;
        QString joined;
    } cases[] = {
        {"", {}, ""},
        {"\r\n", {""}, "\r\n"},
        {"a\r\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\n"},
        {"a\r\n\r\n", {"a", ""}, "a\r\n\r\n"},
        {"a\nb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\rb", {"a", "b"}, "a\r\nb\r\n"},
        {"a\n\rb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"a\r\r\nb\n", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {"one line", {"one line"}, "one line\r\n"},
        {tvtest::U16(u"a\u0000b\tc\r\nd"),
         {tvtest::U16(u"a\u0000b\tc"), "d"},
         tvtest::U16(u"a\u0000b\tc\r\nd\r\n")},
    };
    for (const auto& c : cases) {
        LineList list;
        list.setText(c.text);
        EXPECT_EQ(list.lines(), c.lines) << c.text.toStdString();
        EXPECT_EQ(list.text(), c.joined) << c.text.toStdString();
        list.setText(list.text());
        EXPECT_EQ(list.lines(), c.lines) << "round trip of " << c.text.toStdString();
    }
}

// The form checks that let text pass unsplit answer what splitting and joining would show, on
// random texts of line breaks, blanks and letters long enough to cross the vectorised blocks, as
// UTF-16 and as UTF-8.
TEST(LineList, FormChecksAgreeWithSplitAndJoin) {
    std::mt19937 rng(17);
    const char16_t units[] = {u'\r', u'\n', u' ', u'\t', u'a', u'\u0416', u'\u0000'};
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = int(rng() % 40);
        // Odd rounds draw from the first three units alone, CR, LF and space, so that breaks and
        // trailing blanks crowd together; even rounds use all of them.
        for (int i = 0; i < length; ++i)
            text += QChar(units[rng() % (round % 2 ? 3 : std::size(units))]);
        // Random text seldom ends in CR LF, which joined text must do unless it is empty. Adding
        // it in every third round makes the positive answers frequent enough to test.
        if (round % 3 == 0)
            text += QStringLiteral("\r\n");
        const QStringList lines = LineList::split(text);
        const bool joined = LineList::join(lines) == text;
        // A line counts as trimmed when it is empty or its last unit is above 0x20, so a trailing
        // tab or U+0000 fails just as a space does. The UTF-8 form can apply the same limit to
        // bytes, as every byte of a non-ASCII character is 0x80 or more.
        const bool trimmed = std::all_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.isEmpty() || line.back().unicode() > 0x20;
        });
        EXPECT_EQ(LineList::isJoined(text), joined) << escaped(text);
        EXPECT_EQ(LineList::isJoinedAndTrimmed(text), joined && trimmed) << escaped(text);
        EXPECT_EQ(LineList::isJoinedAndTrimmed(QByteArrayView(text.toUtf8())), joined && trimmed)
            << "as UTF-8: " << escaped(text);
        const QString same = LineList::joined(text);
        EXPECT_EQ(same, LineList::join(lines));
        EXPECT_EQ(same.constData() == text.constData(), joined); // shared, not copied
    }
}

TEST(LineList, NotifiesItsObserver) {
    LineList list;
    CountingObserver seen;
    list.setObserver(&seen);

    list.clear(); // already empty: no notification
    EXPECT_EQ(seen.calls, 0);
    list.setText(QString()); // setting the text always notifies once, after the lines are in
    EXPECT_EQ(seen.calls, 1);
    list.setText(QStringLiteral("a\r\nb\r\nc"));
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.countSeen, 3);
    list.put(1, QStringLiteral("B"));
    list.add(QStringLiteral("d"));
    // put and add notify once each, which takes the count from 2 to 4.
    EXPECT_EQ(seen.calls, 4);
    list.clear();
    EXPECT_EQ(seen.calls, 5);
    EXPECT_EQ(seen.countSeen, 0);
}

TEST(LineList, IndexOutOfRangeIsRefused) {
    LineList list(QStringList{"a"});
    // With one line, index 0 alone is valid. One past the end and a negative index both throw, and
    // the list stays as it was.
    EXPECT_THROW(list.get(1), Error);
    EXPECT_THROW(list.put(-1, "x"), Error);
    EXPECT_EQ(list.lines(), QStringList{"a"});
}

TEST(LineList, NameValueLookup) {
    LineList list(QStringList{"Lib_Dir", " App_Dir =z", "App_Dir=x", "app_dir=y", "A=b=c",
                              "Scr_Dir=", tvtest::U16(u"Путь=п"), "Pad= v "});
    // Names match in any case but with their blanks: "APP_DIR" passes over " App_Dir =z" and finds
    // "x", while " App_Dir " finds "z". The first "=" splits a line, so "A=b=c" gives "b=c".
    // Values come back untrimmed, and a missing name, an empty value and a line without "=" all
    // give an empty string.
    const struct {
        QString name, value;
    } cases[] = {
        {"APP_DIR", "x"},
        {"a", "b=c"},
        {"Scr_Dir", ""},
        {"Lib_Dir", ""},
        {"Missing", ""},
        {" App_Dir ", "z"},
        {tvtest::U16(u"пУТЬ"), tvtest::U16(u"п")},
        {"pad", " v "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list.valueOf(c.name), c.value) << c.name.toStdString();
    EXPECT_EQ(list.nameOf(0), QString());
    EXPECT_EQ(list.nameOf(1), QStringLiteral(" App_Dir "));
    EXPECT_EQ(list.nameOf(4), QStringLiteral("A"));
}

TEST(LineList, SetValue) {
    // The first match is rewritten in place with the caller's spelling of the name, so
    // "app_dir=?/" becomes "App_Dir=/p/"; without a match the pair goes to the end. An empty value
    // removes the first match alone, which leaves "APP_DIR=y" standing, and does nothing if there
    // is none.
    const struct {
        QStringList before;
        QString name, value;
        QStringList after;
    } cases[] = {
        {{"app_dir=?/", "Scr_Dir=FS/"}, "App_Dir", "/p/", {"App_Dir=/p/", "Scr_Dir=FS/"}},
        {{"Scr_Dir=FS/"}, "App_Dir", "/p/", {"Scr_Dir=FS/", "App_Dir=/p/"}},
        {{"a=1", "App_Dir=x", "APP_DIR=y"}, "App_Dir", "", {"a=1", "APP_DIR=y"}},
        {{"a=1"}, "App_Dir", "", {"a=1"}},
        {{" App_Dir =x"}, "App_Dir", "v", {" App_Dir =x", "App_Dir=v"}},
    };
    for (const auto& c : cases) {
        LineList list(c.before);
        list.setValue(c.name, c.value);
        EXPECT_EQ(list.lines(), c.after) << c.before.join('|').toStdString();
    }
}

// Many values set at once give what setting them one after the other gives.
TEST(LineList, SetValuesIsSetValueInTurn) {
    // Seven names in a few case pairs make repeats likely within one batch. Order then matters:
    // setting a to "1" and then A to "" must leave no such line, so a batch that merged its pairs
    // carelessly would differ.
    const QStringList names{"a", "A", "b", "B", " a", "ä", "Ä"};
    const QStringList values{"", "1", "2", "=3"};
    std::mt19937 rng(11);
    for (int round = 0; round < 2000; ++round) {
        QStringList start;
        // The index starts at 1 to skip the empty value, so no starting line has the bare form
        // "a=".
        for (int k = int(rng() % 5); k > 0; --k)
            start << names[rng() % names.size()] + "=" + values[1 + rng() % 3];
        if (rng() % 4 == 0)
            start << "no value here";
        QList<std::pair<QString, QString>> pairs;
        for (int k = int(rng() % 8); k > 0; --k)
            pairs.append({names[rng() % names.size()], values[rng() % values.size()]});
        LineList one(start), all(start);
        for (const auto& [name, value] : pairs)
            one.setValue(name, value);
        all.setValues(pairs);
        ASSERT_EQ(all.lines(), one.lines()) << start.join('|').toStdString();
    }
}
