// A stored script parsed from its text gives what the walk over all its lines and their expansion
// give: the same result, record and files, though only the lines up to the end of the uses
// section are split.

#include "core/env_vars.h"
#include "core/expansion.h"
#include "core/run_files.h"
#include "core/stored_parse.h"
#include "core/strings.h"
#include "tests/test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <map>
#include <optional>
#include <vector>

using namespace tv;

namespace {

struct Libraries : LibrarySource {
    std::map<QString, QString> texts; // key: lower-cased mnemocode
    QString loadLibrary(const QString& sMnemo) override {
        const auto it = texts.find(LowerCase(Trim(sMnemo)));
        return it == texts.end() ? QString() : Trim(it->second);
    }
};

// What a parse leaves: the result, the record in text, the library files with their bytes.
struct Outcome {
    QString result;
    QStringList record;
    std::map<QString, QByteArray> files;
    bool operator==(const Outcome&) const = default;
};

class StoredParse : public ::testing::Test {
protected:
    StoredParse() {
        EnvVars_Init(vars, folder.file("Trelvane"));
        vars.add("Br=x\r\ny");
        vars.add("Lf=p\nq");
        QDir().mkpath(libDir());
        libraries.texts["lib"] = "unit Lib;\r\nuses\r\n  '$(App_Dir)z.pas';\r\nend.";
        libraries.texts["blank"] = "  ";
        libraries.texts["other"] = "unit O;";
    }
    QString libDir() const { return folder.path() + "FS/lib/"; }

    // The walk over every line as the window's panes hold them, each library written through a
    // run's files, then the lines' expansion: what the parse of a script's text must give.
    struct LinesWalk : LibrarySource {
        explicit LinesWalk(Libraries& libraries) : libraries(libraries) {}
        QString loadLibrary(const QString& sMnemo) override {
            return libraries.loadLibrary(sMnemo);
        }
        std::optional<SavedFile> saveLibrary(const QString& path, const LineList& lines) override {
            return files.save(path, lines.text(), RunFiles::Role::Library,
                              QFileInfo(path).completeBaseName());
        }
        Libraries& libraries;
        RunFiles files{false};
    };

    // The walk by hand, the parser's parse of the lines, the parser's parse of the text.
    enum class Way { Lines, ParsedLines, Text };

    Outcome run(const QString& script, Way way) {
        WalkResult record;
        Outcome out;
        if (way == Way::Lines) {
            LinesWalk walk(libraries);
            LineList lines;
            lines.setText(script);
            if (vars.count() > 0)
                ResolveUsesSection(&walk, &lines, libDir(), &record);
            PathMacros(vars).expand(lines);
            out.result = lines.text();
        } else if (way == Way::ParsedLines) {
            LineList lines;
            lines.setText(script);
            StoredScriptParser(libraries, vars).parse(lines, record);
            out.result = lines.text();
        } else {
            out.result = StoredScriptParser(libraries, vars).parse(script, record);
        }
        for (const WrittenFile& f : record.files)
            out.record << QStringLiteral("file %1 %2 %3 %4")
                              .arg(f.path, QString::number(f.bytes), f.mnemocode)
                              .arg(f.earlier);
        for (const UnresolvedReference& u : record.unresolved)
            out.record << QStringLiteral("unresolved %1 %2 %3")
                              .arg(u.line)
                              .arg(u.mnemocode, UnresolvedText(u.why));
        for (const WalkWarning& w : record.warnings)
            out.record << QStringLiteral("warning %1 %2 %3").arg(w.line).arg(w.mnemocode, w.text);
        out.record << QStringLiteral("section end %1").arg(record.sectionEnd);
        for (const QString& name : tvtest::Entries(libDir())) {
            out.files[name] = tvtest::ReadBytes(libDir() + name);
            QFile::remove(libDir() + name);
        }
        return out;
    }

    void expectTheSame(const QString& script) {
        const Outcome lines = run(script, Way::Lines);
        for (const Way way : {Way::ParsedLines, Way::Text}) {
            const Outcome other = run(script, way);
            EXPECT_EQ(other.result, lines.result);
            EXPECT_EQ(other.record, lines.record);
            EXPECT_EQ(other.files, lines.files);
        }
    }

    // The path variables without the two whose values hold line breaks.
    void varsKeepingLineBreaks() {
        vars.clear();
        for (const QString& line : EnvVars_Defaults())
            vars.add(line);
        EnvVars_Init(vars, folder.file("Trelvane"));
    }

    tvtest::TempFolder folder;
    LineList vars{EnvVars_Defaults()};
    Libraries libraries;
};

} // namespace

TEST_F(StoredParse, TextAndLinesGiveTheSameOnEveryShapeOfSection) {
    const char* const scripts[] = {
        "",
        "\r\n",
        "begin\r\nend.",
        "unit X;\r\nuses\r\n  '$(App_Dir)a.pas',\r\n  '${Lib}';\r\nbegin\r\n  x := "
        "'$(App_Dir)';\r\nend.\r\n",
        // A line holding a reference is judged with its blanks: this one closes nothing.
        "uses\r\n  '${Lib}';  \r\n  '${Other}';\r\nbegin\r\n",
        "  Uses  \r\n'${ Lib }';\r\n'${Lib}';\r\n",
        "uses\r  '${Lib}',\n  '${Nope}';\rend\n",
        "uses\r\n '${Lib}',\r\n '${Blank}'",
        "uses\r\n'${Lib}';\r\nuses\r\n'${Other}';\r\n$(Br) $(Lf)",
        "uses\r\n  '${a/b}',\r\n  '${}',\r\n  x${Other}y;\r\n$(App_Dir)\r\n\r\n\r",
        "uses\r\n  '${Lib}${Other}'\r\n;\r\nend",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        expectTheSame(QString::fromUtf8(script));
    }
}

TEST_F(StoredParse, TheLinesAfterTheSectionWhereNoMacroCanReachThem) {
    varsKeepingLineBreaks();
    const char* const scripts[] = {
        "unit X;\r\nuses\r\n  '$(App_Dir)a.pas',\r\n  '${Lib}';\r\nbegin\r\n  // Проверка "
        "$FF\r\nend.\r\n",
        "uses\r\n  '${Lib}';\r\n\U0001F600 $\r\n",
        "uses\r\n  '${Other}';\r\n",
        // After the section a macro, one split by a line break, none: the bytes stay only
        // where nothing after the section starts a macro.
        "uses\r\n  '${Lib}';\r\nx := '$(App_Dir)';\r\n",
        "uses\r\n  '${Lib}';\r\nx $\r\n(App_Dir)\r\n",
        "begin\r\nend.\r\n",
        "",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        expectTheSame(QString::fromUtf8(script));
    }
    // A section past the first lines read: the reading goes on until it ends.
    QString longSection = "uses\r\n";
    for (int i = 0; i < 300; ++i)
        longSection += "  '${Lib}',\r\n";
    expectTheSame(longSection + "  '${Other}';\r\nend.\r\n");
    // A path macro whose value holds a line break may reach past the section.
    vars.add("Br=x\r\ny");
    expectTheSame(QString::fromUtf8(scripts[0]));
}

TEST_F(StoredParse, TextAndLinesGiveTheSameOnGeneratedScripts) {
    const QStringList pieces = {"uses",  "USES ", "  '${Lib}',",   "'${Lib}';  ", "'${Nope}';",
                                "x;",    "",      "  $(App_Dir)y", "'${a/b}',",   " '${Other}' ;",
                                "$(Br)", "end.",  "${Blank};",     "  uses",      "'${ Other }'",
                                "z"};
    const QStringList breaks = {"\r\n", "\r\n", "\r\n", "\r", "\n"};
    QRandomGenerator random(20261216);
    for (int round = 0; round < 300; ++round) {
        // The second half in joined form, with path variables that keep line breaks, as the
        // command line hands most stored scripts on.
        const bool joined = round >= 150;
        if (round == 150)
            varsKeepingLineBreaks();
        QString script;
        const int lines = int(random.bounded(12));
        for (int i = 0; i < lines; ++i) {
            script += pieces[int(random.bounded(qsizetype(pieces.size())))];
            if (joined)
                script += QStringLiteral("\r\n");
            else if (i + 1 < lines || random.bounded(2) == 0)
                script += breaks[int(random.bounded(qsizetype(breaks.size())))];
        }
        SCOPED_TRACE(script.toStdString());
        expectTheSame(script);
        if (HasFailure())
            return;
    }
}
