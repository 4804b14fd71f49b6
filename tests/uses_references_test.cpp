// The references read from a script's bytes against the walk itself over the decoded text, as
// a pane holds it, with no library found.

#include "core/env_vars.h"
#include "core/mnemo.h"
#include "core/strings.h"
#include "core/uses_references.h"

#include <gtest/gtest.h>

using namespace tv;

namespace {

// Every lookup answers with a null string, so the references the walk meets end up in its
// unresolved list, which walked() then reads as the list of all references met.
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

// The walk's answer in the form described() gives, so that both can be compared with one expected
// list. Each line loses its trailing blanks before the walk sees it; that is how "'${A}'; \t"
// comes to end in its semicolon.
QStringList walked(const QByteArray& utf8) {
    QStringList lines = LineList::split(QString::fromUtf8(utf8));
    for (QString& line : lines)
        line = TrimRight(line);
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = FirstUsesReferences(c.utf8);
        // Must stop the test here: reading an empty optional on the next lines would be undefined.
        ASSERT_TRUE(read.has_value());
        // Both readers are held to the table rather than to each other, so a mistake they shared
        // would still show.
        EXPECT_EQ(described(*read), c.expected);
        EXPECT_EQ(walked(c.utf8), c.expected);
    }
}

// Where the decoded text could differ from its bytes, the walk over it must tell.
TEST(UsesReferences, LeavesTheDecodedTextToTheWalk) {
    // An empty optional means the bytes alone do not settle the answer. Decoding drops a leading
    // byte-order mark and puts U+FFFD in place of a malformed byte, so the text would differ from
    // the bytes inside the part that is read. Malformed bytes after the section's end do not
    // matter: the last case of the table above still gets its list.
    for (const QByteArray& utf8 :
         {QByteArray("\xEF\xBB\xBFuses\r\n'${A}';"), QByteArray("uses\r\n'${A\xFF}';"),
          QByteArray("uses\xC3\r\n'${A}';")}) {
        SCOPED_TRACE(utf8.toStdString());
        EXPECT_FALSE(FirstUsesReferences(utf8).has_value());
    }
}

} // namespace
