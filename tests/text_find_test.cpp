// Finding a text after or before a selection, going round, with the system's case mapping.

#include "core/text_find.h"
#include "tests/test_support.h"

using namespace tv;
using tvtest::U16;

// A forward search begins at the end of the selection, and a backward one takes only matches that
// end by its start. Either goes round once when nothing is left on its side. With the caret at 18,
// the match at 16 would end at 21, so searching backwards gives 0. Going round may come back to
// the selected match itself, as the lone match at 16 shows.
TEST(TextFind, Table) {
    const QString text = U16(u"Alpha beta Бета alphabet ALPHA_1 ß");
    const struct {
        const char* what;
        QString needle;
        qsizetype selectionStart, selectionEnd;
        bool forward;
        // The first flag is match case, the second whole word. Letters, digits and the underscore
        // continue a word, so ALPHA_1 is no match for "alpha".
        TextFindOptions options;
        qsizetype start; // -1: none
    } cases[] = {
        {"next from the start", "alpha", 0, 0, true, {}, 0},
        {"next after a selected match", "alpha", 0, 5, true, {}, 16},
        {"round past the end", "alpha", 25, 30, true, {}, 0},
        {"previous before the selection", "alpha", 16, 21, false, {}, 0},
        {"previous round past the start", "alpha", 0, 5, false, {}, 25},
        {"previous never overlaps the selection", "alpha", 18, 18, false, {}, 0},
        {"match case", "alpha", 0, 0, true, {true, false}, 16},
        {"match case, a lone match again", "alpha", 16, 21, true, {true, false}, 16},
        {"whole word skips alphabet and ALPHA_1", "alpha", 0, 5, true, {false, true}, 0},
        {"whole word, backwards", "beta", 30, 30, false, {false, true}, 6},
        {"Cyrillic across case", U16(u"бЕТА"), 0, 0, true, {}, 11},
        {"Cyrillic, match case", U16(u"бета"), 0, 0, true, {true, false}, -1},
        {"ß maps to itself", U16(u"SS"), 0, 0, true, {}, -1},
        {"ß found as itself", U16(u"ß"), 0, 0, true, {}, 33},
        {"no match", "zzz", 0, 0, true, {}, -1},
        {"empty needle", "", 0, 0, true, {}, -1},
        {"needle longer than the text", text + "x", 0, 0, false, {}, -1},
    };
    for (const auto& c : cases) {
        const TextMatch match =
            FindInText(text, c.needle, c.selectionStart, c.selectionEnd, c.forward, c.options);
        EXPECT_EQ(match.start, c.start) << c.what;
        // A failed search has to give length 0 along with start -1.
        EXPECT_EQ(match.length, match.found() ? c.needle.size() : 0) << c.what;
    }
}
