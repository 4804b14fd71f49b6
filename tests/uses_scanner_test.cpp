// The one scanner of the uses section over both kinds of line: a script's bytes, its decoded
// text as a pane holds it, and the walk itself over those lines with no library found, all
// against the same table.

#include "core/env_vars.h"
#include "core/mnemo.h"
#include "core/strings.h"
#include "core/uses_scanner.h"

#include <gtest/gtest.h>

using namespace tv;

namespace {

// Finding no library keeps the walk on the script itself: each reference it meets goes to the
// unresolved list, and no library text adds references of its own.
struct NoLibraries : LibrarySource {
    QString loadLibrary(const QString&) override { return QString(); }
    bool libraryFolderReady(const QString&) override { return true; }
    std::optional<SavedFile> saveLibrary(const QString&, const LineList&) override {
        return std::nullopt;
    }
};

// "line:mnemocode" of each reference.
QStringList described(const std::vector<UsesReference>& references) {
    QStringList out;
    for (const UsesReference& r : references)
        out << QStringLiteral("%1:%2").arg(r.line).arg(r.mnemocode);
    return out;
}

// The lines of the decoded text as a pane hands them on.
QStringList paneLines(const QByteArray& utf8) {
    // Splitting comes before trimming, so line numbers stay those of the script: a line of blanks
    // becomes empty but is still counted.
    QStringList lines = LineList::split(QString::fromUtf8(utf8));
    for (QString& line : lines)
        line = TrimRight(line);
    return lines;
}

// Joining with a single LF replaces whatever line breaks the script had. The numbering survives,
// because split() has already taken the breaks out of the lines.
QStringList scannedText(const QByteArray& utf8) {
    return described(ScanUsesSection(paneLines(utf8).join(u'\n')).references);
}

// Feeds the walk the same lines that scannedText() joins, so a difference between the two comes
// from the reading and not from the preparation.
QStringList walked(const QByteArray& utf8) {
    const QStringList lines = paneLines(utf8);
    LineList text;
    text.assign(lines);
    LineList vars;
    vars.assign(EnvVars_Defaults());
    NoLibraries source;
    WalkResult walk;
    tarvBase_Main_Script_Mnemo_Prepare(&source, &text, &vars, &walk);
    QStringList out;
    for (const UnresolvedReference& r : walk.unresolved)
        out << QStringLiteral("%1:%2").arg(r.line).arg(r.mnemocode);
    return out;
}

TEST(UsesReferences, AsTheWalkMeetsThem) {
    struct Case {
        const char* name;
        QByteArray utf8;
        QStringList expected;
    };
    const Case cases[] = {
        {"CR LF, the section ending the reading",
         "unit A;\r\nuses\r\n  '$(App_Dir)${Lib_A}',\r\n  '${Lib_B}';\r\nbegin\r\n  "
         "'${Later}';\r\nend.",
         {"3:Lib_A", "4:Lib_B"}},
        {"LF and CR alone, blank lines", "uses\n\n  '${A}',\r\r\n  '${B}'\r;", {"3:A", "5:B"}},
        {"the keyword in any case, among blanks", "  UsEs \t\r\n'${A}';", {"2:A"}},
        {"U+017F upper-cases to S",
         "u\xC5\xBF"
         "es\r\n'${A}';",
         {"2:A"}},
        {"other letters do not",
         "u\xC5\x9F"
         "es\r\n'${A}';",
         {}},
        {"U+FEFF and U+00A0 are no blanks", "\xC2\xA0uses\r\n\xEF\xBB\xBFuses\r\n'${A}';", {}},
        {"U+FEFF starting a reference",
         "uses\r\n'${\xEF\xBB\xBF"
         "A}';",
         {"2:\uFEFFA"}},
        {"\"uses;\" opens nothing", "uses;\r\n'${A}';", {}},
        {"blanks after the semicolon still end it", "uses\r\n'${A}'; \t\r\n'${B}';", {"2:A"}},
        {"blanks inside the braces", "uses\r\n'${ Lib }',\r\n'${}',\r\n'${X';", {"2:Lib"}},
        {"the first reference of a line", "uses\r\n'${A}' '${B}';", {"2:A"}},
        {"a comment in the section is a line like any",
         "uses\r\n// ${Old}\r\n'${A}';",
         {"2:Old", "3:A"}},
        {"a section never ended", "uses\r\n'${A}',\r\n'${B}'", {"2:A", "3:B"}},
        {"no section", "begin\r\n'${A}';\r\nend.", {}},
        {"empty", "", {}},
        {"a NUL byte and non-ASCII names",
         QByteArray("uses\r\n\0'${\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82}',\r\n'${B}';", 30),
         {"2:\u041E\u0442\u0447\u0451\u0442", "3:B"}},
        {"bytes that are no UTF-8 after the section", "uses\r\n'${A}';\r\n\xFF\xFE", {"2:A"}},
        {"a byte-order mark at the start", "\xEF\xBB\xBFuses\r\n'${A}';", {"2:A"}},
        {"a byte that is no UTF-8 in a name", "uses\r\n'${A\xFF}';", {"2:A\uFFFD"}},
        {"a byte that is no UTF-8 after the keyword", "uses\xC3\r\n'${A}';", {}},
        {"a sequence cut short by a line break",
         "uses\r\n'${\xD0}',\r\n'${\xD0\x9E}';",
         {"2:\uFFFD", "3:\u041E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The view selects the scan over raw bytes; scannedText() below goes through the decoded
        // text instead.
        EXPECT_EQ(described(ScanUsesSection(QByteArrayView(c.utf8)).references), c.expected);
        EXPECT_EQ(scannedText(c.utf8), c.expected);
        EXPECT_EQ(walked(c.utf8), c.expected);
    }
}

// Where the section ends, in the units of each kind of line, and where a reference stands.
TEST(UsesReferences, SectionEndAndColumns) {
    // The Cyrillic letters make the two units differ. "begin" stands at byte 35 but at character
    // 32, as each of the three letters takes two bytes in UTF-8 and one UTF-16 unit in the text.
    // The blank after "uses" does not keep the section from opening.
    const QByteArray utf8 = "uses \r\n  'Отч${A}',\r\n  '${B}';\r\nbegin";
    const UsesSection bytes = ScanUsesSection(QByteArrayView(utf8));
    const UsesSection text = ScanUsesSection(QString::fromUtf8(utf8));
    // The end is the offset just past the line break of the line that closes the section, which is
    // where the next line starts.
    EXPECT_EQ(bytes.end, utf8.indexOf("begin"));
    EXPECT_EQ(text.end, QString::fromUtf8(utf8).indexOf(u"begin"));
    // The sizes are asserted before the elements are indexed, since a missing reference would
    // otherwise mean a read past the end.
    ASSERT_EQ(bytes.references.size(), 2u);
    ASSERT_EQ(text.references.size(), 2u);
    // Columns count from 0 within the line and point at the "$": two blanks and a quote make 3,
    // and the letters add 6 bytes here but 3 units in the text.
    EXPECT_EQ(bytes.references[0].column, 9); // three two-byte letters
    EXPECT_EQ(text.references[0].column, 6);
    EXPECT_EQ(text.references[1].column, 3);
    // The last line ends in a comma, so no semicolon closes the section and there is no offset to
    // give.
    EXPECT_EQ(ScanUsesSection(u"uses\n'${A}',").end, -1);
}

} // namespace
