// A parse's result pane takes the result once: at the end, or as far as the parse got when it
// fails, before the user sees a box.

#include "core/error.h"
#include "tests/recording_notifier.h"
#include "tests/test_support.h"
#include "ui/editor_pane.h"
#include "ui/result_handoff.h"

#include <Qsci/qsciscintilla.h>

namespace {

struct ResultHandoffTest : ::testing::Test {
    tv::EditorPane pane{tv::EditorSettings{}};
    tvtest::RecordingNotifier boxes;
    tv::ResultHandoff handoff{boxes};
};

} // namespace

TEST_F(ResultHandoffTest, ABoxRaisedDuringAParseShowsTheLinesRewrittenSoFar) {
    QStringList shownWithTheBox;
    boxes.onMessage = [&] { shownWithTheBox = pane.lines().lines(); };
    {
        tv::ResultHandoff::Parse parse(handoff, &pane, "uses\r\n${A},\r\n${B};");
        parse.lines().put(1, "A.pas,");
        handoff.showMessage("select\r\nfs_script\r\n");
        parse.lines().put(2, "B.pas;");
    }
    EXPECT_EQ(shownWithTheBox, (QStringList{"uses", "A.pas,", "${B};"}));
    EXPECT_EQ(boxes.messages, QStringList{"select\r\nfs_script\r\n"});
    EXPECT_EQ(pane.lines().lines(), (QStringList{"uses", "A.pas,", "B.pas;"}));
}

TEST_F(ResultHandoffTest, AParseEndedByAnErrorLeavesWhatItRewrote) {
    try {
        tv::ResultHandoff::Parse parse(handoff, &pane, "uses\r\n${A};");
        parse.lines().put(1, "A.pas;");
        throw tv::Error("Stream write error");
    } catch (const tv::Error&) {
        EXPECT_EQ(pane.lines().lines(), (QStringList{"uses", "A.pas;"}));
    }
    // Outside a parse, boxes hand nothing over.
    pane.setText("kept");
    handoff.showError("Some error.");
    EXPECT_EQ(pane.lines().lines(), QStringList{"kept"});
    EXPECT_EQ(boxes.errors, QStringList{"Some error."});
}

// However many lines a parse rewrites, the pane's editor is filled once.
TEST_F(ResultHandoffTest, ThePaneIsFilledOnce) {
    QStringList script{"uses"};
    for (int i = 0; i < 2000; ++i)
        script << QStringLiteral("${L%1},").arg(i);
    int fills = 0;
    QObject::connect(pane.editor(), &QsciScintilla::textChanged, [&] { ++fills; });
    {
        tv::ResultHandoff::Parse parse(handoff, &pane, script.join("\r\n"));
        for (qsizetype i = 1; i < parse.lines().count(); ++i)
            parse.lines().put(i, QStringLiteral("L%1.pas,").arg(i - 1));
    }
    EXPECT_LE(fills, 2); // one clear and one append
    EXPECT_EQ(pane.lines().get(2000), QStringLiteral("L1999.pas,"));
}
