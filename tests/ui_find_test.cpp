// The find bar under each editor pane, driven by its keys on the real window.

#include "tests/test_support.h"
#include "tests/window_fixture.h"
#include "ui/editor_pane.h"
#include "ui/find_bar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <Qsci/qsciscintilla.h>

namespace {

using tvtest::U16;
using Sci = QsciScintillaBase;

// Where a selection starts, in lines and UTF-16 columns, and what it holds.
struct Selection {
    int line = 0;
    int column = 0;
    QString text;
    bool operator==(const Selection&) const = default;
};

void PrintTo(const Selection& s, std::ostream* os) {
    *os << s.line << ":" << s.column << " '" << s.text.toStdString() << "'";
}

Selection selectionOf(QsciScintilla* editor) {
    const long start = editor->SendScintilla(Sci::SCI_GETSELECTIONSTART);
    const long line = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, start);
    const long lineStart = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const QByteArray bytes = editor->text().toUtf8();
    return {int(line), int(QString::fromUtf8(bytes.mid(lineStart, start - lineStart)).size()),
            editor->selectedText()};
}

const QString Text = U16(u"Alpha beta\r\nБета alphabet\r\nALPHA\r\n");

class FindTest : public tvtest::WindowTest {
protected:
    tv::EditorPane* pane(const char* name) { return child<tv::EditorPane>(name); }

    // Where every box of both tabs lies in the window, and how each divider is split.
    QStringList layout() {
        QStringList where;
        for (const char* name :
             {"GroupBox1", "GroupBox2", "GroupBox3", "GroupBox4", "GroupBox5", "GroupBox6"}) {
            const QWidget* box = child<QWidget>(name);
            const QRect r(box->mapTo(window.get(), QPoint(0, 0)), box->size());
            where << QString("%1 %2,%3 %4x%5")
                         .arg(name)
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height());
        }
        for (const char* name : {"Splitter1", "Splitter2", "Splitter3", "Splitter4"}) {
            QStringList sizes;
            for (int size : child<QSplitter>(name)->sizes())
                sizes << QString::number(size);
            where << QString(name) + " " + sizes.join(',');
        }
        return where;
    }
};

TEST_F(FindTest, NextPreviousWrapAndNoMatch) {
    const QKeySequence next(Qt::Key_F3);
    const QKeySequence previous(Qt::SHIFT | Qt::Key_F3);
    const struct {
        const char* what;
        QString needle;
        bool matchCase, wholeWord;
        std::vector<std::pair<QKeySequence, Selection>> steps; // from the text's start
    } cases[] = {
        {"any case, round past the end and back",
         "alpha",
         false,
         false,
         {{next, {0, 0, "Alpha"}},
          {next, {1, 5, "alpha"}}, // after four Cyrillic letters: columns are not bytes
          {next, {2, 0, "ALPHA"}},
          {next, {0, 0, "Alpha"}},
          {previous, {2, 0, "ALPHA"}},
          {previous, {1, 5, "alpha"}}}},
        {"match case: a lone match is found again",
         "alpha",
         true,
         false,
         {{next, {1, 5, "alpha"}}, {next, {1, 5, "alpha"}}, {previous, {1, 5, "alpha"}}}},
        {"whole word",
         "alpha",
         false,
         true,
         {{next, {0, 0, "Alpha"}}, {next, {2, 0, "ALPHA"}}, {next, {0, 0, "Alpha"}}}},
        {"Cyrillic across case", U16(u"бета"), false, false, {{next, {1, 0, U16(u"Бета")}}}},
        {"Cyrillic with match case: no match", U16(u"бета"), true, false, {{next, {0, 0, ""}}}},
        {"backwards from the start goes round",
         "beta",
         false,
         false,
         {{previous, {0, 6, "beta"}}, {previous, {0, 6, "beta"}}}},
        {"no match", "zzz", false, false, {{next, {0, 0, ""}}, {previous, {0, 0, ""}}}},
    };
    for (const char* name : {"fsSyntaxMemo2", "fsSyntaxMemo1"}) {
        tv::EditorPane* target = pane(name);
        target->setText(Text);
        const QString shown = target->editor()->text();
        tv::FindBar* bar = target->findBar();
        ASSERT_NE(bar, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            target->editor()->SendScintilla(Sci::SCI_SETEMPTYSELECTION, 0);
            target->editor()->setFocus();
            press(QKeySequence(Qt::CTRL | Qt::Key_F));
            ASSERT_TRUE(bar->isVisible());
            bar->textField()->setText(c.needle);
            bar->matchCase()->setChecked(c.matchCase);
            bar->wholeWord()->setChecked(c.wholeWord);
            target->editor()->setFocus();
            for (const auto& [key, selection] : c.steps) {
                press(key);
                EXPECT_EQ(selectionOf(target->editor()), selection) << key.toString().toStdString();
            }
            const bool matched = !c.steps.back().second.text.isEmpty();
            EXPECT_EQ(bar->status()->text(), matched ? QString() : U16(u"Не найдено"));
        }
        // Finding never changes the text nor leaves anything to undo.
        EXPECT_EQ(target->editor()->text(), shown);
        EXPECT_FALSE(target->editor()->isUndoAvailable());
    }
}

TEST_F(FindTest, CtrlFOpensTheBarOfTheFocusedPaneAndEscapeClosesIt) {
    tv::EditorPane* source = pane("fsSyntaxMemo1");
    tv::EditorPane* result = pane("fsSyntaxMemo2");
    result->setText("first\r\nsecond second");
    result->editor()->setFocus();
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    tv::FindBar* bar = result->findBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(source->findBar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar->textField());
    // The bar lies under the pane's editor and footer.
    EXPECT_GE(bar->mapTo(result, QPoint(0, 0)).y(),
              result->footer()->mapTo(result, QPoint(0, result->footer()->height())).y());

    QTest::keyClicks(bar->textField(), "second");
    QTest::keyClick(bar->textField(), Qt::Key_Return);
    EXPECT_EQ(selectionOf(result->editor()), (Selection{1, 0, "second"}));
    QTest::keyClick(bar->textField(), Qt::Key_Return);
    EXPECT_EQ(selectionOf(result->editor()), (Selection{1, 7, "second"}));
    QTest::keyClick(bar->textField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(selectionOf(result->editor()), (Selection{1, 0, "second"}));

    press(QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), result->editor());
    // Once more from the editor itself: the selection becomes the text to find.
    result->editor()->SendScintilla(Sci::SCI_SETSEL, 0, 5);
    press(QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(bar->textField()->text(), "first");
    result->editor()->setFocus();
    press(QKeySequence(Qt::Key_Escape));
    EXPECT_FALSE(bar->isVisible());
    // F3 with the bar closed finds its text again and shows the bar, the focus left alone.
    result->editor()->SendScintilla(Sci::SCI_SETEMPTYSELECTION, 7);
    press(QKeySequence(Qt::Key_F3));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(selectionOf(result->editor()), (Selection{0, 0, "first"}));
    EXPECT_EQ(QApplication::focusWidget(), result->editor());
    EXPECT_EQ(result->editor()->text(), "first\r\nsecond second");
}

// The database tab's panes are read-only; finding in them works all the same.
TEST_F(FindTest, FindsInAReadOnlyPaneOfTheDatabaseTab) {
    clickTab(1); // no store: an error box, and both panes empty
    tv::EditorPane* result = pane("fsSyntaxMemo4");
    result->setText("uses\r\n  X.pas;");
    result->editor()->setFocus();
    press(QKeySequence(Qt::Key_F3)); // nothing to find yet: opens the bar
    tv::FindBar* bar = result->findBar();
    ASSERT_TRUE(bar->isVisible());
    QTest::keyClicks(bar->textField(), "x.PAS");
    QTest::keyClick(bar->textField(), Qt::Key_Return);
    EXPECT_EQ(selectionOf(result->editor()), (Selection{1, 2, "X.pas"}));
    EXPECT_FALSE(pane("fsSyntaxMemo2")->findBar()->isVisible());
}

// The panes' sizes are the layout's and the user's: the bar fits itself into its pane, as it is
// and with its source box dragged narrow, with "Не найдено" shown and without.
TEST_F(FindTest, OpeningAndClosingTheBarLeavesEveryBoxAndDividerWhereItWas) {
    showDbTabOnce();
    const struct {
        const char* pane;
        int tab;
        const char* divider; // dragged to make the source box narrow
    } panes[] = {
        {"fsSyntaxMemo1", 0, "Splitter2"},
        {"fsSyntaxMemo2", 0, "Splitter2"},
        {"fsSyntaxMemo3", 1, "Splitter4"},
        {"fsSyntaxMemo4", 1, "Splitter4"},
    };
    for (const int sourceWidth : {0, 150}) {
        for (const auto& p : panes) {
            SCOPED_TRACE(std::string(p.pane) + ", source box " +
                         (sourceWidth ? std::to_string(sourceWidth) : "as built"));
            if (currentPage() != child<QTabWidget>("pcMain")->widget(p.tab))
                clickTab(p.tab); // no store: the database tab reports it and shows empty panes
            if (sourceWidth) {
                auto* divider = child<QSplitter>(p.divider);
                const QList<int> sizes = divider->sizes();
                divider->setSizes({sourceWidth, sizes[0] + sizes[1] - sourceWidth});
                settle();
            }
            const QStringList before = layout();
            tv::EditorPane* target = pane(p.pane);
            tv::FindBar* bar = target->findBar();
            target->editor()->setFocus();
            press(QKeySequence(Qt::CTRL | Qt::Key_F));
            ASSERT_TRUE(bar->isVisible());
            EXPECT_EQ(layout(), before) << "opened";
            QTest::keyClicks(bar->textField(), "zzz");
            QTest::keyClick(bar->textField(), Qt::Key_Return);
            settle();
            ASSERT_EQ(bar->status()->text(), U16(u"Не найдено"));
            EXPECT_EQ(layout(), before) << "nothing found";
            // Every field of the bar lies inside the bar, and the bar inside its pane.
            EXPECT_TRUE(
                target->rect().contains(QRect(bar->mapTo(target, QPoint(0, 0)), bar->size())));
            for (const QWidget* field : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                EXPECT_TRUE(bar->rect().contains(field->geometry()))
                    << field->objectName().toStdString();
            press(QKeySequence(Qt::Key_Escape));
            ASSERT_FALSE(bar->isVisible());
            EXPECT_EQ(layout(), before) << "closed";
        }
    }
}
} // namespace
