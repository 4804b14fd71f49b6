// What the result pane marks after a real walk and expansion: the references left unresolved
// and the path macros no variable names.

#include "core/env_vars.h"
#include "core/expansion.h"
#include "core/strings.h"
#include "core/unresolved_marks.h"
#include "tests/test_support.h"

#include <QDir>
#include <map>

using namespace tv;
using tvtest::U16;

namespace {

struct Libraries : LibrarySource {
    std::map<QString, QString> texts; // key: lower-cased mnemocode
    QString loadLibrary(const QString& sMnemo) override {
        const auto it = texts.find(LowerCase(sMnemo));
        return it == texts.end() ? QString() : Trim(it->second);
    }
};

struct Marked {
    qsizetype line;
    QString text; // what the mark covers
    MarkKind kind;
    QString name;
    bool operator==(const Marked&) const = default;
};

void PrintTo(const Marked& m, std::ostream* os) {
    *os << "{" << m.line << ", '" << m.text.toStdString() << "', " << int(m.kind) << ", "
        << m.name.toStdString() << "}";
}

std::vector<Marked> marked(const QStringList& lines, const WalkResult* walk, const LineList* vars) {
    std::vector<Marked> out;
    for (const TextMark& m : UnresolvedMarks(lines, walk, vars))
        out.push_back({m.line, lines[m.line].mid(m.start, m.length), m.kind, m.name});
    return out;
}

} // namespace

TEST(UnresolvedMarks, AfterAWalkAndExpansion) {
    tvtest::TempFolder dir;
    LineList vars{EnvVars_Defaults()};
    EnvVars_Init(vars, dir.file("Trelvane"));
    Libraries source;
    source.texts = {{"found", "unit Found;"}, {"blank", "  \r\n "}, {"a/b", "unit AB;"}};
    LineList script(QStringList{
        "uses",
        "  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${Missing}',",
        U16(u"  '${Blank}', // $(Tmp_X) Я"),
        "  '${a/b}',",
        "  '${ Spaced }',",
        "  '$(Lib_Dir)${Found}';",
        "begin $(Tmp_Y) end. ${Later}",
    });
    WalkResult walk;
    ASSERT_TRUE(tarvBase_Main_Script_Mnemo_Prepare(&source, &script, &vars, &walk));
    tarvBase_Main_Script_EnvVars_Prepare(&script, &vars);
    ASSERT_EQ(script.get(1), "  '" + QDir::toNativeSeparators(dir.path() + "FS/lib/Missing.pas',"));

    const std::vector<Marked> expected = {
        {1, "Missing.pas", MarkKind::MissingLibrary, "Missing"},
        {2, "Blank.pas", MarkKind::MissingLibrary, "Blank"},
        {2, "$(Tmp_X)", MarkKind::UnknownVariable, "Tmp_X"},
        {3, "a/b.pas", MarkKind::RefusedFileName, "a/b"},
        {4, "${ Spaced }", MarkKind::MissingLibrary, "Spaced"}, // kept as written
        {6, "$(Tmp_Y)", MarkKind::UnknownVariable, "Tmp_Y"},    // after the section: not walked
    };
    EXPECT_EQ(marked(script.lines(), &walk, &vars), expected);
    // The file-system tab has no walk: only the macros.
    const std::vector<Marked> macros = {expected[2], expected[5]};
    EXPECT_EQ(marked(script.lines(), nullptr, &vars), macros);
}

// A record whose lines no longer fit the text (edited since) marks nothing it cannot find.
TEST(UnresolvedMarks, ReferencesThatTheTextNoLongerHolds) {
    WalkResult walk;
    walk.unresolved = {{"", 0, "X", UnresolvedWhy::NoSuchLibrary},
                       {"", 3, "X", UnresolvedWhy::NoSuchLibrary},
                       {"", 1, "Y", UnresolvedWhy::BlankLibrary}};
    const LineList vars(QStringList{"App_Dir=/p/"});
    EXPECT_EQ(marked({"no reference here", "nor here"}, &walk, &vars), std::vector<Marked>());
}
