// A stored script parsed from its text gives what the parse of its lines gives: the same result,
// record and files, though only the lines up to the end of the uses section are split.

#include "core/env_vars.h"
#include "core/stored_parse.h"
#include "core/strings.h"
#include "tests/test_support.h"

#include <QDir>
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

    using Form = StoredScriptParser::TextForm;

    // The parse of the script's lines, or (with a form) of its text.
    Outcome run(const QString& script, std::optional<Form> asText) {
        StoredScriptParser parser(libraries, vars);
        WalkResult record;
        Outcome out;
        if (asText) {
            out.result = parser.parseText(script, record, *asText);
        } else {
            LineList lines;
            lines.setText(script);
            parser.parse(lines, record);
            out.result = lines.text();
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
        const Outcome lines = run(script, std::nullopt);
        std::vector<Form> forms = {Form::Any};
        if (LineList::isJoined(script))
            forms.push_back(Form::Joined);
        for (const Form form : forms) {
            const Outcome text = run(script, form);
            EXPECT_EQ(text.result, lines.result);
            EXPECT_EQ(text.record, lines.record);
            EXPECT_EQ(text.files, lines.files);
        }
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

TEST_F(StoredParse, TextAndLinesGiveTheSameOnGeneratedScripts) {
    const QStringList pieces = {"uses",  "USES ", "  '${Lib}',",   "'${Lib}';  ", "'${Nope}';",
                                "x;",    "",      "  $(App_Dir)y", "'${a/b}',",   " '${Other}' ;",
                                "$(Br)", "end.",  "${Blank};",     "  uses",      "'${ Other }'",
                                "z"};
    const QStringList breaks = {"\r\n", "\r\n", "\r\n", "\r", "\n"};
    QRandomGenerator random(20261216);
    for (int round = 0; round < 300; ++round) {
        QString script;
        const int lines = int(random.bounded(12));
        for (int i = 0; i < lines; ++i) {
            script += pieces[int(random.bounded(qsizetype(pieces.size())))];
            if (i + 1 < lines || random.bounded(2) == 0)
                script += breaks[int(random.bounded(qsizetype(breaks.size())))];
        }
        SCOPED_TRACE(script.toStdString());
        expectTheSame(script);
        if (HasFailure())
            return;
    }
}
