// The path macros that expansion leaves in a text because no variable of the list names them.

#include "core/macros_left.h"
#include "tests/test_support.h"

using namespace tv;
using tvtest::U16;

namespace {

// A plain copy of the fields under test, with equality so that whole vectors can be compared.
// Lines count from 0; start and length cover the whole macro, from "$" to the closing parenthesis.
struct Left {
    qsizetype line, start, length;
    QString name;
    bool operator==(const Left&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to show readable values when a
// comparison fails.
void PrintTo(const Left& l, std::ostream* os) {
    *os << "{" << l.line << "," << l.start << "," << l.length << "," << l.name.toStdString() << "}";
}

std::vector<Left> found(const QStringList& lines, const LineList* vars) {
    std::vector<Left> out;
    for (const MacroLeft& m : MacrosLeft(lines, vars))
        out.push_back({m.line, m.start, m.length, m.name});
    return out;
}

} // namespace

TEST(MacrosLeft, Table) {
    const LineList vars(
        QStringList{"App_Dir=/p/", "Scr_Dir=", " Lib_Dir =lib/", "no equals", U16(u"Путь=x")});
    // A name in the list is enough here, even if its value is empty or the name has blanks around
    // it, so such macros are not reported. Positions are added up from what stands before:
    // "$(A)$(App_Dir)" is 4 + 10 units, which puts B at 14, and the emoji takes two units, which
    // puts Z at 3.
    const struct {
        const char* what;
        QStringList lines;
        std::vector<Left> left;
    } cases[] = {
        {"none", {"begin end."}, {}},
        {"a variable, any case", {"$(app_dir)$(APP_DIR)"}, {}},
        {"a variable whose value is empty", {"$(Scr_Dir)"}, {}},
        {"a variable named with blanks around", {"$(Lib_Dir)"}, {}},
        {"Cyrillic across case", {U16(u"$(ПУТЬ)")}, {}},
        {"unknown", {"x $(Tmp_X) y"}, {{0, 2, 8, "Tmp_X"}}},
        {"each one, on its line",
         {"", "$(A)$(App_Dir)$(B)", "  $(A)"},
         {{1, 0, 4, "A"}, {1, 14, 4, "B"}, {2, 2, 4, "A"}}},
        {"blanks inside make no macro", {"$( App_Dir )$( X )$(X Y)"}, {}},
        {"empty name", {"$()"}, {}},
        {"no closing parenthesis", {"$(X", "Y)"}, {}},
        {"nested: the inner one", {"$(A$(B))"}, {{0, 3, 4, "B"}}},
        {"a lone $ or ${", {"$ $x ${X} $(X"}, {}},
        {"position in UTF-16 code units", {U16(u"Я\U0001F600$(Z)")}, {{0, 3, 4, "Z"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.lines, &vars), c.left) << c.what;
}

TEST(MacrosLeft, AnAbsentOrEmptyListNamesNoVariable) {
    const LineList empty;
    const std::vector<Left> expected = {{0, 0, 10, "App_Dir"}};
    EXPECT_EQ(found({"$(App_Dir)"}, nullptr), expected);
    EXPECT_EQ(found({"$(App_Dir)"}, &empty), expected);
}
