// The real main window, its program folder a temporary folder: start-up, the file-system tab's
// parse button, the read-only elements and the page control's change event.

#include "core/folders.h"
#include "tests/event_watch.h"
#include "tests/test_data.h"
#include "tests/test_support.h"
#include "tests/window_fixture.h"
#include "ui/editor_pane.h"
#include "ui/main_window.h"
#include "ui/read_only_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <functional>
#include <memory>

namespace {

using tvtest::SampleLibrary;
using tvtest::U16;

// The source pane's first text, written out independently of the program's copy.
const QStringList Sample = {
    "#language PascalScript",
    "",
    "Uses",
    " //'D:\\spTARV\\FS\\lib\\" + SampleLibrary + ".pas';",
    " '$(App_Dir)$(Scr_Dir)$(Lib_Dir)" + SampleLibrary + ".pas';",
    "",
    "Var",
    U16(u"  Текст: TStrings;"),
    "",
    "BEGIN",
    U16(u"  Текст:= TStringList.Create;"),
    "  TRY",
    U16(u"    Текст.Add('Парсинг раздела \"Uses\" FS-скрипта.');"),
    U16(u"    Текст.Add('Цель:');"),
    U16(u"    Текст.Add('  \"Отвязаться\" от \"абсолютного пути\" в именах библиотечных "
        u"файлов;');"),
    "",
    U16(u"    ShowMessage(IntToStr(Текст_Колво_Слов_Подсчитать(Текст)));"),
    "",
    "  FINALLY",
    U16(u"    FreeAndNil(Текст);"),
    "  END;",
    "END.",
    "",
};

// Extends the shared window fixture with two shortcuts. The tests read the window, its temporary
// program folder and the recorded messages from the base class, and reach elements by object name.
class MainWindowTest : public tvtest::WindowTest {
protected:
    // Looks the pane up afresh on each call, so it also works for the database tab's panes, which
    // exist only once that tab has been shown.
    tv::EditorPane* pane(const char* name) { return child<tv::EditorPane>(name); }
    // Goes through a real mouse click. QTest delivers the press and release before returning, so
    // the panes can be compared straight afterwards.
    void pressParse() { QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton); }
};

TEST_F(MainWindowTest, OpensOnTheFileSystemTabWithThePathVariablesAndTheSample) {
    EXPECT_EQ(currentPage(), child<QWidget>("tsFiles"));
    EXPECT_EQ(window->applicationTitle(), "Trelvane");
    EXPECT_EQ(window->windowTitle(), U16(u"FastScript. Парсинг скрипта. Директива \"uses\""));

    // folder.path() already ends in a slash, and so do the other two values. The sample's
    // $(App_Dir)$(Scr_Dir)$(Lib_Dir) therefore joins into a path without adding separators.
    const QStringList variables = {"App_Dir=" + folder.path(), "Scr_Dir=FS/", "Lib_Dir=lib/"};
    auto* memo = child<tv::ReadOnlyMemo>("Memo_EV");
    EXPECT_EQ(memo->lines().lines(), variables);
    // The list and the displayed text are checked separately. The displayed text has a plain line
    // feed between entries and none after the last.
    EXPECT_EQ(memo->toPlainText(), variables.join('\n'));
    EXPECT_TRUE(tv::DirExists(folder.path() + "FS/lib"));
    // Nothing else: no database file is opened or created at start-up.
    EXPECT_EQ(tvtest::Entries(folder.path()), QStringList{"FS"});

    EXPECT_EQ(pane("fsSyntaxMemo1")->lines().lines(), Sample);
    // Sample has 23 entries, the last one empty. The editor counts one line more than there are
    // line ends, so 23 means 22 line ends and none after that empty entry.
    EXPECT_EQ(pane("fsSyntaxMemo1")->editor()->lines(), 23);
    // An empty pane reports one empty line, not an empty list. Later tests rely on the same form
    // to recognise an emptied pane.
    EXPECT_EQ(pane("fsSyntaxMemo2")->lines().lines(), QStringList{""});
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(MainWindowTest, ElementsCarryTheirNamesCaptionsAndSizes) {
    showDbTabOnce(); // the database tab's elements exist from its first showing
    const struct {
        const char* name;
        QString caption;
    } boxes[] = {
        {"GroupBox1", U16(u"Переменные окружения: ")},
        {"GroupBox2", U16(u"Оригинал скрипта: ")},
        {"GroupBox3", U16(u"После Парсинга:")},
        {"GroupBox4", U16(u"Список скриптов в БД: ")},
        {"GroupBox5", U16(u"Оригинал скрипта: ")},
        {"GroupBox6", U16(u"После Парсинга:")},
    };
    for (const auto& box : boxes)
        EXPECT_EQ(child<QGroupBox>(box.name)->title(), box.caption) << box.name;

    auto* pages = child<QTabWidget>("pcMain");
    EXPECT_EQ(pages->tabText(0), U16(u"Файловая Система"));
    EXPECT_EQ(pages->tabText(1), U16(u"База Данных (выгрузка)"));
    EXPECT_EQ(pages->widget(1), child<QWidget>("tsDB"));
    // Nothing is compared for these elements: finding each by name and type is the whole check.
    // The list includes database panes, so the tab must have been shown first.
    for (const char* name : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6", "Panel7",
                             "Panel8", "fsSyntaxMemo3", "fsSyntaxMemo4"})
        child<QWidget>(name);
    child<QTableView>("DBGrid_Scr");
    for (const char* name : {"SpeedButton1", "sbFS_Parsing_from_DB"}) {
        auto* button = child<QToolButton>(name);
        EXPECT_EQ(button->toolTip(), U16(u"Парсинг")) << name;
        // Without a focus policy, a click on the button leaves the keyboard focus where the user
        // was working.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << name;
        // A button may carry a text as long as its style hides it; what matters is that the arrow
        // alone is visible.
        EXPECT_TRUE(button->text().isEmpty() ||
                    button->toolButtonStyle() == Qt::ToolButtonIconOnly);
        // The arrow: red inside, on a transparent ground; grey when disabled.
        const QImage normal = button->icon().pixmap(16, QIcon::Normal).toImage();
        const QImage disabled = button->icon().pixmap(16, QIcon::Disabled).toImage();
        // In a 16 by 16 image, (0, 15) is the bottom left corner, outside the arrow, while (10, 7)
        // lies inside it.
        EXPECT_EQ(qAlpha(normal.pixel(0, 15)), 0) << name;
        EXPECT_EQ(qAlpha(disabled.pixel(0, 15)), 0) << name;
        // qRgb gives an alpha of 255, so equality also demands that the arrow's pixel is fully
        // opaque.
        EXPECT_EQ(normal.pixel(10, 7), qRgb(255, 0, 0)) << name;
        EXPECT_EQ(disabled.pixel(10, 7), qRgb(128, 128, 128)) << name;
    }
    for (const char* name : {"Splitter1", "Splitter2", "Splitter3", "Splitter4"})
        EXPECT_EQ(child<QSplitter>(name)->handleWidth(), 3) << name;

    auto* note = child<QLabel>("siteLabel");
    EXPECT_TRUE(note->text().startsWith(U16(u"См. на сайте ")));
    EXPECT_TRUE(note->text().endsWith("  "));
    EXPECT_EQ(child<QWidget>("Panel1")->height(), 41);

    // A width or height of -1 means that dimension is not compared. GroupBox1, for instance, is
    // checked for a height of 116 and may have any width.
    const struct {
        const char* name;
        int width;
        int height;
    } sizes[] = {
        {"GroupBox1", -1, 116}, {"GroupBox2", 487, -1},   {"Panel3", 69, -1},
        {"Panel4", -1, 89},     {"SpeedButton1", 69, 40}, {"Panel8", -1, 41},
    };
    for (const auto& size : sizes) {
        const QWidget* widget = child<QWidget>(size.name);
        if (size.width >= 0) {
            EXPECT_EQ(widget->width(), size.width) << size.name;
        }
        if (size.height >= 0) {
            EXPECT_EQ(widget->height(), size.height) << size.name;
        }
    }
}

TEST_F(MainWindowTest, ParseExpandsTheSampleAndReplacesWhateverTheResultPaneHeld) {
    tv::EditorPane* result = pane("fsSyntaxMemo2");
    // Typing first gives the result pane both text and an undo history, so the checks after the
    // parse can show that both are gone.
    result->editor()->setFocus();
    QTest::keyClicks(result->editor(), "edited by hand");

    pressParse();

    QStringList expected = Sample;
    // Entry 4 is the one line with variables. With a folder of /tmp/t/ it becomes '/tmp/t/FS/lib/
    // followed by the library name and .pas'; with its leading blank kept. The commented-out path
    // above it has no variables and must come through unchanged.
    expected[4] = " '" + folder.path() + "FS/lib/" + SampleLibrary + ".pas';";
    EXPECT_EQ(result->lines().lines(), expected);
    EXPECT_EQ(result->editor()->lines(), 23);
    // The parse must leave no undo step, or the user could bring back the old result text in a
    // pane that should show the parse's output.
    EXPECT_FALSE(result->editor()->isUndoAvailable());
    EXPECT_FALSE(result->editor()->hasSelectedText());
    EXPECT_EQ(pane("fsSyntaxMemo1")->lines().lines(), Sample);
    // The parse writes no file.
    EXPECT_EQ(tvtest::Entries(folder.path()), QStringList{"FS"});
    EXPECT_TRUE(tvtest::Entries(folder.path() + "FS/lib").isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(MainWindowTest, ParseDropsTrailingBlanksFromBothPanesAndKeepsLeadingOnes) {
    // In the first case the blanks and tabs after lead, x and y go, while those before them stay.
    // The final CR LF ends the third line and does not start a fourth, so three entries remain.
    // Text made of blanks alone comes down to one empty line.
    const struct {
        QString text;
        QStringList source;
        QStringList result;
    } cases[] = {
        {"  lead  \r\n\tx\t\t\r\ny \t \r\n", {"  lead", "\tx", "y"}, {"  lead", "\tx", "y"}},
        {"$(Scr_Dir) \r\n", {"$(Scr_Dir)"}, {"FS/"}},
        {"", {""}, {""}},
        {" \t \r\n", {""}, {""}},
    };
    for (const auto& c : cases) {
        pane("fsSyntaxMemo1")->setText(c.text);
        pressParse();
        EXPECT_EQ(pane("fsSyntaxMemo2")->lines().lines(), c.result) << c.text.toStdString();
        // The source pane is trimmed too, but its variables are not expanded: $(Scr_Dir) stays
        // there while the result shows FS/.
        EXPECT_EQ(pane("fsSyntaxMemo1")->lines().lines(), c.source) << c.text.toStdString();
    }

    // The same for text the user typed.
    QsciScintilla* source = pane("fsSyntaxMemo1")->editor();
    pane("fsSyntaxMemo1")->clear();
    source->setFocus();
    QTest::keyClicks(source, "  typed   ");
    pressParse();
    EXPECT_EQ(pane("fsSyntaxMemo2")->lines().lines(), QStringList{"  typed"});
    // Compares the editor's raw text rather than lines(), so the blanks must be gone from the
    // document itself, and no line end may have been added.
    EXPECT_EQ(source->text(), "  typed");
}

TEST_F(MainWindowTest, TypingIntoTheReadOnlyElementsChangesNothing) {
    // Creates fsSyntaxMemo3 and fsSyntaxMemo4, which are filled next.
    showDbTabOnce();
    pane("fsSyntaxMemo3")->setText("db source");
    pane("fsSyntaxMemo4")->setText("db result");
    auto* memo = child<tv::ReadOnlyMemo>("Memo_EV");
    const QString variables = memo->toPlainText();

    // Pairs the widget that receives the keys with a way to read its text. For a pane, the keys go
    // to the inner editor, not to the pane around it.
    const struct {
        QWidget* target;
        std::function<QString()> text;
    } elements[] = {
        {memo, [&] { return memo->toPlainText(); }},
        {pane("fsSyntaxMemo3")->editor(), [&] { return pane("fsSyntaxMemo3")->text(); }},
        {pane("fsSyntaxMemo4")->editor(), [&] { return pane("fsSyntaxMemo4")->text(); }},
    };
    // The clipboard must hold text before Ctrl+V is tried; with nothing to paste, the unchanged
    // text would prove nothing.
    QApplication::clipboard()->setText("pasted");
    for (const auto& element : elements) {
        const QString before = element.text();
        element.target->setFocus();
        QTest::keyClicks(element.target, "typed");
        // Return would insert a line; Backspace and Delete would remove text on either side of the
        // caret.
        for (int key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete})
            QTest::keyClick(element.target, Qt::Key(key));
        QTest::keyClick(element.target, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(element.text(), before) << element.target->objectName().toStdString();
    }
    EXPECT_EQ(memo->lines().lines().join('\n'), variables);

    // Copying from the path variables works.
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    // Copying replaces the "pasted" left on the clipboard, so the comparison below cannot succeed
    // on old contents.
    QTest::keyClick(memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), variables);
}

TEST_F(MainWindowTest, OnlyTheUsersSwitchRaisesTheTabChange) {
    showDbTabOnce();
    // This pane serves as the detector: the change handler empties it, so "kept" surviving means
    // the handler did not run.
    tv::EditorPane* dbSource = pane("fsSyntaxMemo3");
    auto* pages = child<tv::PageControl>("pcMain");

    // Selections by the program: the change handler (which empties this pane) does not run.
    dbSource->setText("kept");
    pages->selectPage(child<QWidget>("tsDB"));
    EXPECT_EQ(currentPage(), child<QWidget>("tsDB"));
    // Called directly, as a selection by the program: it returns to the file-system tab without
    // raising the change.
    window->FormShow();
    EXPECT_EQ(currentPage(), child<QWidget>("tsFiles"));
    EXPECT_EQ(dbSource->lines().lines(), QStringList{"kept"});

    // The user's switch: the new page is current and the handler runs.
    clickTab(1);
    EXPECT_EQ(currentPage(), child<QWidget>("tsDB"));
    EXPECT_EQ(dbSource->lines().lines(), QStringList{""});

    // The handler has just emptied the pane, so the marker is put back before the next clicks.
    dbSource->setText("kept");
    clickTab(1); // the current tab: nothing
    EXPECT_EQ(dbSource->lines().lines(), QStringList{"kept"});
    clickTab(0);
    EXPECT_EQ(currentPage(), child<QWidget>("tsFiles"));
    // Leaving the database tab runs the handler as well, so the pane is emptied on a switch in
    // either direction.
    EXPECT_EQ(dbSource->lines().lines(), QStringList{""});
}

// Start-up shows only the tab the window opens on: the database tab, current while the window is
// built, is never shown (so neither built, polished nor laid out) before the user switches to it.
// The page shown fills the page control's page area, and a resize repaints the page control.
TEST(MainWindowStartup, ShowsOnlyTheTabItOpensOn) {
    // Builds the window by hand, because the watch on the database page has to be in place before
    // the first show. The folder, notifier and dialogs are declared before the window and so
    // outlive it.
    tvtest::TempFolder folder;
    tvtest::RecordingNotifier notifier;
    tvtest::ScriptedDialogs dialogs;
    tv::TfMain window(folder.file("Trelvane"), &notifier, &dialogs);
    auto* pages = window.findChild<tv::PageControl*>(QStringLiteral("pcMain"));
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->currentWidget()->objectName(), "tsDB");
    // Installed while the database page is still current; after show() a Show event sent to it
    // would already have been missed.
    const tvtest::EventWatch dbShown(pages->currentWidget(), QEvent::Show);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Handles events still queued after the window is exposed, so a late Show of the database page
    // would be counted too.
    QCoreApplication::processEvents();
    // Asked for again because showing the window has changed the current page from tsDB to
    // tsFiles.
    QWidget* files = pages->currentWidget();
    EXPECT_EQ(files->objectName(), "tsFiles");
    EXPECT_EQ(dbShown.count, 0);
    // The page itself exists, but its grid and group box must not have been created yet.
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("DBGrid_Scr")), nullptr);
    EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("GroupBox4")), nullptr);
    EXPECT_EQ(files->size(), files->parentWidget()->size());

    // Counts a paint only if its region reaches all four edges of the page control. The rectangle
    // is read when the event arrives, so after the resize it is the new size.
    const tvtest::EventWatch repainted(pages, [pages](QEvent* e) {
        return e->type() == QEvent::Paint &&
               static_cast<QPaintEvent*>(e)->region().boundingRect() == pages->rect();
    });
    window.resize(window.width() + 40, window.height() + 30);
    // Painting follows the resize through the event loop, so the test waits while events are
    // processed instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return repainted.count > 0; }));
    EXPECT_EQ(files->size(), files->parentWidget()->size());
}

} // namespace
