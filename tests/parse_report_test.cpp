// What the window shows around a parse: the marks on what was left unresolved, with their
// tooltips; the bottom strip's report of the files a database parse wrote, and when it goes;
// the wait cursor while the store opens and while a parse runs.

#include "tests/db_tab_fixture.h"
#include "ui/export_report.h"
#include "ui/reference_marks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QToolTip>
#include <Qsci/qsciscintilla.h>
#include <functional>

namespace {

using tvtest::U16;
using Sci = QsciScintillaBase;

const QString Lib = tvtest::SampleLibrary;

// A script whose uses section holds one reference of each kind that stays unresolved, and one
// that is written twice.
const QStringList Script = {
    "uses",
    "  '$(App_Dir)$(Scr_Dir)$(Lib_Dir)${" + Lib + "}',",
    U16(u"  '${Нет_Такой}', '${") + Lib + "}',",
    "  '${Blank}', '${a:b}', '$(Tmp_X)',",
    "  '${" + Lib + "}';",
    "begin end.",
};

class ParseReport : public tvtest::DbTabTest {
protected:
    void makeReportStore() {
        makeStore({
            {1, "Report", 0, Script.join("\r\n")},
            {2, Lib, 1, "unit Lib;"},
            {3, "Blank", 1, "  "},
            {4, "a:b", 1, "unit AB;"},
            {5, "Second", 0, "uses\r\n  '${" + Lib + "}';"},
        });
    }
    tv::EditorPane* pane(const char* name) { return child<tv::EditorPane>(name); }
    tv::ExportReport* report() { return child<tv::ExportReport>("exportReport"); }

    // Each marked stretch of a pane with its tooltip, as "text -> tooltip".
    QStringList marks(const char* name) {
        QsciScintilla* editor = pane(name)->editor();
        tv::ReferenceMarks* marks = pane(name)->marks();
        const QByteArray doc = editor->text().toUtf8();
        QStringList found;
        long pos = 0;
        while (pos < doc.size()) {
            const long start =
                editor->SendScintilla(Sci::SCI_INDICATORSTART, marks->indicator(), pos);
            const long end =
                editor->SendScintilla(Sci::SCI_INDICATOREND, marks->indicator(), start);
            if (editor->SendScintilla(Sci::SCI_INDICATORVALUEAT, marks->indicator(), start) != 0)
                found << QString::fromUtf8(doc.mid(start, end - start)) + " -> " +
                             marks->tipAt(start);
            if (end <= pos)
                break;
            pos = end;
        }
        return found;
    }
};

TEST_F(ParseReport, MarksWhatTheDatabaseParseLeftUnresolvedWithTheReason) {
    makeReportStore();
    clickTab(1);
    pressParse();
    settle();
    const QStringList expected = {
        U16(u"Нет_Такой.pas -> Нет библиотечного скрипта \"Нет_Такой\" в БД"),
        "Blank.pas -> " + U16(u"Нет библиотечного скрипта \"Blank\" в БД"),
        "$(Tmp_X) -> " + U16(u"Нет переменной окружения \"Tmp_X\""),
    };
    // "a:b" is not the first reference of its line, so the walk never looks at it; the one on a
    // line of its own is refused as a file name.
    EXPECT_EQ(marks("fsSyntaxMemo4"), expected);
    EXPECT_EQ(result()[2], U16(u"  'Нет_Такой.pas', '${") + Lib + "}',"); // the text is unchanged

    setResult(QString()); // a new text drops the marks with the old one
    EXPECT_EQ(marks("fsSyntaxMemo4"), QStringList());
}

TEST_F(ParseReport, ARefusedNameIsMarkedAsSuch) {
    makeStore({{1, "S", 0, "uses\r\n  '${a:b}';"}, {2, "a:b", 1, "unit AB;"}});
    clickTab(1);
    pressParse();
    EXPECT_EQ(marks("fsSyntaxMemo4"),
              QStringList{"a:b.pas -> " + U16(u"Имя \"a:b\" не годится для файла")});
    EXPECT_EQ(tvtest::Entries(libDir), QStringList());
}

TEST_F(ParseReport, TheTooltipShowsWhileTheMouseRestsOnAMark) {
    auto* source = pane("fsSyntaxMemo1");
    source->setText(U16(u"Ёж $(Tmp_Y) $(App_Dir)"));
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    settle();
    QsciScintilla* editor = pane("fsSyntaxMemo2")->editor();
    ASSERT_EQ(marks("fsSyntaxMemo2"),
              QStringList{"$(Tmp_Y) -> " + U16(u"Нет переменной окружения \"Tmp_Y\"")});

    // Scintilla reports the mouse resting at a position; over the mark the tooltip shows.
    const long onMark = QByteArray("Ёж $(T").size();
    const int x = int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, onMark));
    const int y = int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, onMark));
    emit editor->SCN_DWELLSTART(int(onMark), x, y);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), U16(u"Нет переменной окружения \"Tmp_Y\""));
    emit editor->SCN_DWELLEND(int(onMark), x, y);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
    // Elsewhere nothing shows.
    emit editor->SCN_DWELLSTART(1, 0, 0);
    EXPECT_FALSE(QToolTip::isVisible());
}

TEST_F(ParseReport, TheBottomStripReportsTheFilesWrittenAndClearsOnTheNextChange) {
    makeReportStore();
    auto* site = child<QLabel>("siteLabel");
    const QRect siteBefore = site->geometry();
    const QString siteText = site->text();
    clickTab(1);
    EXPECT_EQ(report()->text(), QString());

    pressParse();
    // The library is written three times (three lines), one file.
    EXPECT_EQ(report()->text(), U16(u"Выгружено файлов: 1 в ") + libDir);
    EXPECT_TRUE(report()->toolTip().contains(Lib + ".pas")) << report()->toolTip().toStdString();
    EXPECT_EQ(tvtest::Entries(libDir), QStringList{Lib + ".pas"});
    EXPECT_EQ(site->geometry(), siteBefore);
    EXPECT_EQ(site->text(), siteText);
    EXPECT_LE(report()->geometry().right(), site->geometry().left());

    const struct {
        const char* what;
        std::function<void()> change;
    } clears[] = {
        {"a change of row", [&] { clickCell(1, 1); }},
        {"a change of tab",
         [&] {
             clickTab(0);
             clickTab(1);
         }},
        {"a new parse that writes nothing",
         [&] {
             QDir(libDir).removeRecursively();
             pressParse(); // the folder message
             notifier.messages.clear();
             QDir().mkpath(libDir);
         }},
    };
    for (const auto& c : clears) {
        SCOPED_TRACE(c.what);
        clickCell(0, 1);
        pressParse();
        ASSERT_FALSE(report()->text().isEmpty());
        c.change();
        EXPECT_EQ(report()->text(), QString());
        EXPECT_EQ(report()->toolTip(), QString());
    }
    // A parse that writes no file says so.
    clickCell(1, 1); // the library itself: its text has no uses section
    pressParse();
    EXPECT_EQ(report()->text(), U16(u"Выгружено файлов: 0 в ") + libDir);
    EXPECT_TRUE(notifier.errors.isEmpty());
}

// The walk stopped by an error still reports the files it wrote before: they stay.
TEST_F(ParseReport, AParseStoppedByAnErrorReportsWhatItWroteBefore) {
    makeStore({{1, "S", 0, "uses\r\n  '${" + Lib + "}',\r\n  '${Taken}';"},
               {2, Lib, 1, "unit Lib;"},
               {3, "Taken", 1, "unit Taken;"}});
    clickTab(1);
    QDir().mkpath(libDir + "Taken.pas"); // a folder where the second file goes
    pressParse();
    EXPECT_EQ(notifier.errors.size(), 1);
    EXPECT_EQ(report()->text(), U16(u"Выгружено файлов: 1 в ") + libDir);
}

TEST_F(ParseReport, TheWaitCursorShowsWhileTheStoreOpensAndAParseRuns) {
    makeReportStore();
    showDbTabOnce();
    QList<int> shapes;
    const auto record = [&] {
        const QCursor* cursor = QApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    };
    // The panes change in the middle of the work: the store's first row, the parse's result.
    QObject::connect(pane("fsSyntaxMemo3")->editor(), &QsciScintilla::textChanged, window.get(),
                     record);
    QObject::connect(pane("fsSyntaxMemo2")->editor(), &QsciScintilla::textChanged, window.get(),
                     record);
    QObject::connect(pane("fsSyntaxMemo4")->editor(), &QsciScintilla::textChanged, window.get(),
                     record);

    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    ASSERT_FALSE(shapes.isEmpty());
    EXPECT_EQ(shapes.last(), int(Qt::WaitCursor));
    shapes.clear();
    clickTab(1);
    ASSERT_FALSE(shapes.isEmpty());
    EXPECT_EQ(shapes.last(), int(Qt::WaitCursor));
    shapes.clear();
    pressParse();
    ASSERT_FALSE(shapes.isEmpty());
    EXPECT_EQ(shapes.last(), int(Qt::WaitCursor));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr); // back afterwards
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(ParseReport, TheCursorComesBackAfterAFailedOpening) {
    tvtest::WriteBytes(dbPath, "not a store");
    clickTab(1);
    EXPECT_EQ(notifier.errors.size(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
