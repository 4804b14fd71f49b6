// The editor pane's text semantics: its lines are the editor's lines one to one, stripped of
// trailing blanks when taken, and every change by the program leaves no undo history and no
// selection while the caret stays put.

#include "tests/event_watch.h"
#include "tests/test_support.h"
#include "ui/editor_pane.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <Qsci/qsciscintilla.h>

namespace {

using tvtest::U16;

class EditorPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        pane.resize(400, 300);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        editor()->setFocus();
    }

    QsciScintilla* editor() { return pane.editor(); }
    // The editor's own bytes, U+0000 included (QsciScintilla::text() stops there).
    QByteArray editorBytes() {
        const long length = editor()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        const auto* text = static_cast<const char*>(
            editor()->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
        return QByteArray(text, length);
    }
    std::pair<int, int> caret() {
        int line = 0;
        int index = 0;
        editor()->getCursorPosition(&line, &index);
        return {line, index};
    }

    tv::EditorPane pane{tv::EditorSettings{}};
};

TEST_F(EditorPaneTest, PaneLinesAreEditorLinesOneToOne) {
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {"x\r\ny\r\n", {"x", "y"}},
        {"x\ny\rz", {"x", "y", "z"}},
        {"x\r\n\r\n", {"x", ""}},
        {"", {""}},
        {"\r\n", {""}},
        {U16(u"a\0b\r\n\0c\r\n"), {U16(u"a\0b"), U16(u"\0c")}},
        {U16(u"Яя 😀 end\r\n"), {U16(u"Яя 😀 end")}},
    };
    for (const auto& c : cases) {
        pane.setText(c.text);
        EXPECT_EQ(editor()->lines(), c.lines.size()) << c.text.toStdString();
        EXPECT_EQ(pane.lines().lines(), c.lines) << c.text.toStdString();
        EXPECT_EQ(pane.text(), tv::LineList::join(c.lines));
        QString shown = c.lines.join("\r\n");
        EXPECT_EQ(editorBytes(), shown.toUtf8()) << c.text.toStdString();
    }
}

TEST_F(EditorPaneTest, TakingTheLinesStripsTrailingBlanksAndKeepsThemStripped) {
    pane.setText(U16(u"  a \t\r\n\x01z\x01\x1f\r\n c\u00a0\r\n\t \r\n"));
    // Written lines stay as they came until the program takes them.
    EXPECT_EQ(editor()->text(0), "  a \t\r\n");
    EXPECT_EQ(pane.lines().lines(), (QStringList{"  a", U16(u"\x01z"), U16(u" c\u00a0"), ""}));
    EXPECT_EQ(editorBytes(), U16(u"  a\r\n\x01z\r\n c\u00a0\r\n").toUtf8());
}

TEST_F(EditorPaneTest, ChangesByTheProgramShowAtOnceAndNeverLeaveZeroLines) {
    pane.setText("one\r\ntwo\r\n");
    pane.lines().put(1, "second");
    EXPECT_EQ(editor()->text(1), "second");
    pane.lines().add("third");
    EXPECT_EQ(editor()->lines(), 3);
    pane.lines().setText(QString());
    EXPECT_EQ(pane.lines().lines(), QStringList{""});
    EXPECT_EQ(editor()->lines(), 1);
    pane.setText("x");
    pane.clear();
    EXPECT_EQ(pane.lines().count(), 1);
    EXPECT_EQ(pane.text(), "\r\n");
}

TEST_F(EditorPaneTest, ProgramChangesEmptyUndoRemoveSelectionAndKeepTheCaret) {
    pane.setText(U16(u"alpha\r\nЖЖЖЖЖЖ\r\ngamma"));
    editor()->setCursorPosition(1, 1);
    QTest::keyClicks(editor(), "xy");
    editor()->setSelection(1, 0, 1, 4);
    ASSERT_TRUE(editor()->isUndoAvailable());

    const struct {
        QString text;
        std::pair<int, int> caret;
    } steps[] = {
        {U16(u"one\r\nЁЁЁЁЁЁЁ\r\nthree"), {1, 4}}, // the same line and column
        {"one\r\nab\r\nthree", {1, 2}},            // the column clipped to the line
        {"only", {0, 2}},                          // the line clipped to the text
        {U16(u"a😀b"), {0, 1}},                     // never inside a surrogate pair
    };
    for (const auto& step : steps) {
        pane.setText(step.text);
        EXPECT_EQ(caret(), step.caret) << step.text.toStdString();
        EXPECT_FALSE(editor()->hasSelectedText()) << step.text.toStdString();
        EXPECT_FALSE(editor()->isUndoAvailable()) << step.text.toStdString();
    }
}

TEST_F(EditorPaneTest, TypingKeepsUndoUntilTakingTheLinesStripsThem) {
    pane.setText("abc");
    editor()->setCursorPosition(0, 3);
    QTest::keyClicks(editor(), "de");
    QTest::keyClick(editor(), Qt::Key_Return);
    QTest::keyClicks(editor(), " f");
    EXPECT_EQ(pane.lines().lines(), (QStringList{"abcde", " f"}));
    EXPECT_TRUE(editor()->isUndoAvailable()); // nothing to strip: the user's edit stands

    QTest::keyClicks(editor(), "  ");
    EXPECT_EQ(pane.lines().lines(), (QStringList{"abcde", " f"}));
    EXPECT_FALSE(editor()->isUndoAvailable());
    EXPECT_EQ(caret(), std::make_pair(1, 2));
}

TEST_F(EditorPaneTest, FooterShowsTheCaretLineAndColumn) {
    // The editor reports caret moves when it next updates its display.
    const auto footerReads = [&](const QString& text) {
        return QTest::qWaitFor([&] { return pane.footer()->text() == text; });
    };
    pane.setText("ab\r\ncd");
    editor()->setCursorPosition(1, 1);
    EXPECT_TRUE(footerReads("2: 2")) << pane.footer()->text().toStdString();
    QTest::keyClick(editor(), Qt::Key_Right);
    EXPECT_TRUE(footerReads("2: 3")) << pane.footer()->text().toStdString();
}

// Scintilla counts UTF-8 bytes, the program UTF-16 code units: one, two, three and four bytes to
// a character, a surrogate pair for the last.
TEST_F(EditorPaneTest, PositionsConvertBetweenEditorBytesAndCodeUnits) {
    const QString text = U16(u"aЯ中😀b\r\nЁж😀");
    pane.setText(text);
    ASSERT_EQ(pane.shownText(), text);

    const struct {
        qsizetype units;
        long position;
    } offsets[] = {{0, 0},  {1, 1},  {2, 3},  {3, 6},   {5, 10},
                   {6, 11}, {8, 13}, {9, 15}, {10, 17}, {12, 21}};
    for (const auto& o : offsets) {
        EXPECT_EQ(pane.unitsBefore(o.position), o.units) << o.position;
        EXPECT_EQ(pane.positionAfter(o.units), o.position) << o.units;
    }
    EXPECT_EQ(pane.positionAfter(99), 21); // past the end: the end

    const struct {
        long line;
        qsizetype column;
        long position;
        qsizetype columnThere; // the column of that position
    } columns[] = {
        {0, 0, 0, 0},  {0, 2, 3, 2},  {0, 3, 6, 3},
        {0, 4, 6, 3}, // between the halves of a pair: before the pair
        {0, 5, 10, 5}, {0, 6, 11, 6}, {0, 99, 11, 6}, // past the line's end: its end
        {1, 0, 13, 0}, {1, 2, 17, 2}, {1, 4, 21, 4},
    };
    for (const auto& c : columns) {
        EXPECT_EQ(pane.positionOf(c.line, c.column), c.position) << c.line << ":" << c.column;
        EXPECT_EQ(pane.columnOf(c.position), c.columnThere) << c.position;
    }
}

// The horizontal range follows the widest line painted, and the scroll bar takes it as soon as
// the paint is done: a window that has painted and handled what it posted is settled.
TEST_F(EditorPaneTest, TheScrollBarTakesTheWidestLineAsSoonAsItIsPainted) {
    QScrollBar* bar = editor()->horizontalScrollBar();
    pane.setText(QStringLiteral("short\r\n"));
    editor()->viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->maximum(), 0);

    pane.setText(QStringLiteral("short\r\n") + QString(300, u'x') + QStringLiteral("\r\n"));
    editor()->viewport()->repaint();
    QCoreApplication::processEvents(); // what the paint posted, and no timer's turn
    const long width = editor()->SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH);
    EXPECT_GT(width, editor()->viewport()->width());
    EXPECT_GT(bar->maximum(), 0);
}

// The horizontal range follows the lines a paint shows: a line wider than the view among those of
// the first screen brings the scroll bar in once the window has painted, without waiting for a
// timer; a wide line further down waits for a paint that shows it.
TEST(EditorPaneFirstPaint, TheScrollBarHoldsTheWidestLineOfTheFirstScreenOnceItHasPainted) {
    const QString wide(300, u'x');
    const struct {
        const char* what;
        QString text;
        bool bar;
    } cases[] = {
        {"a wide line on the first screen", "short\r\n" + wide + "\r\n", true},
        {"short lines only", "short\r\nlines\r\n", false},
        {"a wide line below the first screen", QString("short\r\n").repeated(60) + wide, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tv::EditorPane pane{tv::EditorSettings{}};
        pane.setText(c.text);
        pane.resize(400, 300);
        QsciScintilla* editor = pane.editor();
        const tvtest::EventWatch paints(editor->viewport(), QEvent::Paint);
        pane.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_GT(paints.count, 0);
        EXPECT_EQ(editor->horizontalScrollBar()->isVisible(), c.bar);
        const long range = editor->SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH);
        EXPECT_EQ(range > editor->viewport()->width(), c.bar);
        // Settled: a further paint finds no line wider than those measured.
        editor->viewport()->repaint();
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTH), range);
        EXPECT_EQ(editor->horizontalScrollBar()->isVisible(), c.bar);
    }
}

TEST(ReadOnlyEditorPane, RefusesTheUsersChangesButLetsHimMoveSelectAndCopy) {
    tv::EditorSettings settings;
    settings.readOnly = true;
    tv::EditorPane pane(settings);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    QsciScintilla* editor = pane.editor();
    editor->setFocus();

    pane.setText("keep me\r\nsecond\r\n");
    QApplication::clipboard()->setText("pasted");
    editor->setCursorPosition(0, 4);
    QTest::keyClicks(editor, "typed");
    for (int key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Tab})
        QTest::keyClick(editor, Qt::Key(key));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(pane.text(), "keep me\r\nsecond\r\n");

    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(editor->selectedText(), "keep me");
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "keep me");

    pane.setText("changed by the program");
    EXPECT_EQ(pane.lines().lines(), QStringList{"changed by the program"});
    EXPECT_TRUE(editor->isReadOnly());
}

} // namespace
