// The command line's option table and report writers in-process: what each argument list
// becomes, what is refused with which words, and the layout of what is printed.

#include "cli/console.h"
#include "cli/options.h"
#include "cli/report.h"
#include "tests/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace tv::cli;

namespace {

// The message of the usage error args raise; empty when they parse.
std::string refusal(const QStringList& args) {
    try {
        // The parsed options are dropped, since only a refusal matters here. An exception that is
        // not a UsageError is not caught and fails the calling test.
        ParseArguments(args);
    } catch (const UsageError& e) {
        return e.message().toStdString();
    }
    // Accepted arguments end here, so a row of Refusals that wrongly parses fails by comparing ""
    // with its message.
    return {};
}

} // namespace

TEST(CliOptions, WhatEachCommandTakes) {
    // "-" alone counts as a file and not as an option. A value may follow its option after "=" or
    // as the next argument, and "--var=Lib_Dir=x/" holds a second "=" that belongs to the
    // NAME=VALUE text.
    const Options expand = ParseArguments(
        QStringList{"expand", "a.pas", "-", "--var=Lib_Dir=x/", "--var", "A=", "-o", "out"});
    EXPECT_EQ(expand.command, Command::Expand);
    EXPECT_EQ(expand.files, (QStringList{"a.pas", "-"}));
    EXPECT_EQ(expand.vars.size(), 2);
    // Nothing after the "=" is a valid empty value, while a missing name, as in "=x", is refused
    // below.
    EXPECT_EQ(expand.vars[1], (std::pair<QString, QString>{"A", ""}));
    EXPECT_EQ(expand.out, QStringLiteral("out"));

    // An option may stand before the command, so "s.db" has to be consumed as the value of --store
    // and not read as the command's name.
    const Options exportAll = ParseArguments(
        QStringList{"--store", "s.db", "export", "--all", "--out-dir", "d", "--deep", "--dry-run"});
    EXPECT_EQ(exportAll.command, Command::Export);
    EXPECT_TRUE(exportAll.all && exportAll.deep && exportAll.dryRun);
    EXPECT_EQ(exportAll.store, QStringLiteral("s.db"));

    // The bare argument of build goes to buildDir, not to files.
    const Options build = ParseArguments(QStringList{"build", "dir", "-o", "s.db", "--force"});
    EXPECT_EQ(build.buildDir, QStringLiteral("dir"));
    EXPECT_TRUE(build.force);

    // --help needs no command beside it, although an empty list is refused with "no command
    // given".
    EXPECT_TRUE(ParseArguments(QStringList{"--help"}).help);
    // After "--" an argument that starts with "-" is a file.
    EXPECT_EQ(ParseArguments(QStringList{"expand", "--", "-x"}).files, QStringList{"-x"});
}

TEST(CliOptions, Refusals) {
    // Messages are compared whole, so a change of wording in the parser has to be made here too.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, "no command given"},
        {{"bogus"}, "unknown command \"bogus\""},
        {{"list", "--bogus"}, "unknown option \"--bogus\""},
        {{"list", "--store"}, "--store needs a value"},
        {{"list", "--json=1"}, "--json takes no value"},
        {{"list", "--store", "a", "--store", "b"}, "--store given twice"},
        {{"list", "--store", ""}, "--store takes a path, not an empty text"},
        {{"list", "extra"}, "unexpected argument \"extra\""},
        {{"list", "--crlf"}, "--crlf does not go with list"},
        {{"export"}, "export takes exactly one of --id, --mnemocode and --all"},
        {{"export", "--id", "0"}, "--id takes a whole number greater than 0, not \"0\""},
        {{"export", "--all"}, "--all needs --out-dir"},
        {{"export", "--id", "1", "--out-dir", "d"}, "--out-dir goes with --all"},
        {{"export", "--all", "--out-dir", "d", "-o", "x"}, "-o does not go with --all"},
        {{"expand", "--var", "=x"}, "--var takes NAME=VALUE, not \"=x\""},
        {{"expand", ""}, "FILE takes a path, not an empty text"},
        {{"dump"}, "dump needs --out-dir"},
        {{"build", "d"}, "build needs -o STORE"},
        {{"build", "-o", "s"}, "build needs the folder to build from"},
        {{"build", "d", "-o", "s", "--var", "A=b"}, "--var does not go with build"},
        {{"build", "d", "-o", "s", "--program-dir", "p"}, "--program-dir does not go with build"},
    };
    for (const auto& c : cases) {
        // The joined arguments name the failing row, and EXPECT_EQ lets the remaining rows run
        // after a failure.
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(refusal(c.args), c.message);
    }
    // An argument that is not UTF-8 is named, its bad bytes escaped.
    try {
        // Raw bytes are passed because a QString holds text that is already decoded. The byte 0xFF
        // occurs nowhere in valid UTF-8.
        ParseArguments(QList<QByteArray>{"list", "--store", "a\xff"});
        // Reached only when the bytes are accepted; without it the test would pass although
        // nothing was thrown.
        ADD_FAILURE();
    } catch (const UsageError& e) {
        EXPECT_EQ(e.message().toStdString(), "the value of --store is not UTF-8: \"a\\xFF\"");
    }
}

TEST(CliReport, TerminalTextEscapesWhatDrivesATerminal) {
    // A backslash is doubled so that a real one can't be mistaken for the start of an escape. ESC
    // followed by "[2J" would clear the screen, and U+0085 is a control character above ASCII, so
    // both must come out as visible text.
    EXPECT_EQ(TerminalText(QStringLiteral("a\\b\tc\nd\re\x1b[2J\u0085f")).toStdString(),
              "a\\\\b\\tc\\nd\\re\\x1B[2J\\u0085f");
}

// One writer for every JSON array: its bytes are those QJsonDocument gives the whole array.
TEST(CliReport, JsonArrayWriterLaysOutAsTheDocument) {
    // No element, one without a separator, and several with separators between them.
    for (int count : {0, 1, 3}) {
        tvtest::TempFolder folder;
        QJsonArray whole;
        {
            // The array writes through out, so it is finished first, and the file is read only
            // after both are finished and this block has ended.
            Output out(folder.file("out.json"));
            JsonArrayWriter array(out);
            for (int i = 0; i < count; ++i) {
                // The quotes and the line break need escaping, and the nested list has to be
                // indented one level deeper.
                const QJsonObject object{{"i", i}, {"text", "a \"b\"\n"}, {"list", QJsonArray{1}}};
                array.add(object);
                whole.append(object);
            }
            array.finish();
            out.finish();
        }
        EXPECT_EQ(tvtest::ReadBytes(folder.file("out.json")),
                  QJsonDocument(whole).toJson(QJsonDocument::Indented));
    }
}

TEST(CliReport, FindingLines) {
    using tv::store::Finding;
    using tv::store::FindingKind;
    using tv::store::StoredValue;
    const Finding reference{FindingKind::MissingLibrary,
                            true,
                            StoredValue{StoredValue::Class::Integer, 7, 0, {}},
                            StoredValue{StoredValue::Class::Text, 0, 0, "Ma\tin"},
                            3,
                            "X",
                            "${X}: gone"};
    // The row is named as mnemocode, "#", id, ":" and line, here Ma\tin#7:3, with the tab printed
    // as a backslash and a "t".
    EXPECT_EQ(FindingLine(reference, "s.db").toStdString(),
              "Ma\\tin#7:3: error: ${X}: gone [missing_library]");
    const Finding store{FindingKind::Store, true, std::nullopt, {}, 0, {}, "no table"};
    EXPECT_EQ(FindingLine(store, "/x/%1.db").toStdString(), "/x/%1.db: error: no table [store]");
    const QJsonObject json = FindingJson(reference);
    EXPECT_EQ(json["id"].toInteger(), 7);
    EXPECT_EQ(json["line"].toInteger(), 3);
    EXPECT_EQ(json["reference"].toString(), "X");
    EXPECT_TRUE(FindingJson(store)["id"].isNull());
    // The key is left out, not written as 0, when a finding has no line.
    EXPECT_FALSE(FindingJson(store).contains("line"));
}
