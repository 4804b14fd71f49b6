// The main window for users without a mouse or without sight: the file-system tab driven from
// the keyboard, the parse keys, the names a screen reader reads, and the parse buttons' face.

#include "tests/keyboard_support.h"
#include "tests/window_fixture.h"
#include "ui/editor_pane.h"
#include "ui/read_only_memo.h"

#include <QAccessible>
#include <QGroupBox>
#include <QToolButton>

namespace {

using tvtest::U16;

// Drives the main window through key events and checks where the focus lands, what the panes hold
// and which page is current. A parse is recognised by its effect: the result pane first gets a
// marker text, the key is pressed, and the pane's lines are compared with what a mouse click on
// the parse button gave. Focus order is checked both step by step and as full rounds from the tab
// strip back to itself. The last tests leave the keys aside and look at the accessible names and
// at the painted pixels of a button.
class Keyboard : public tvtest::KeyboardTest<tvtest::WindowTest> {
protected:
    tv::EditorPane* pane(const char* name) { return child<tv::EditorPane>(name); }
    // Taking the lines also strips trailing blanks in the editor itself, so expected values are
    // written without them.
    QStringList lines(const char* name) { return pane(name)->lines().lines(); }
};

TEST_F(Keyboard, KeysInTheFileSystemTabMoveTheFocusAndLeaveThePageAndTextsAlone) {
    const struct {
        const char* from;
        const tvtest::Key& key;
        const char* to;
    } cases[] = {
        {"fsSyntaxMemo1", tvtest::CtrlTab, "fsSyntaxMemo2"},
        {"fsSyntaxMemo2", tvtest::CtrlTab, tvtest::TabStrip},
        {"fsSyntaxMemo2", tvtest::CtrlShiftTab, "fsSyntaxMemo1"},
        {"fsSyntaxMemo1", tvtest::CtrlShiftTab, "Memo_EV"},
        {"Memo_EV", tvtest::Tab, "fsSyntaxMemo1"},
        {"Memo_EV", tvtest::ShiftTab, tvtest::TabStrip},
        {tvtest::TabStrip, tvtest::Tab, "Memo_EV"},
    };
    // Taken once before any key, so a change made by any of the cases below shows up against the
    // same list.
    const QStringList variables = child<tv::ReadOnlyMemo>("Memo_EV")->lines().lines();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key.name) + " in " + c.from);
        // A failed EXPECT does not end the loop, so a case that switched the page would otherwise
        // spoil those after it.
        if (pageName() != "tsFiles")
            clickTab(0);
        // Both texts are set anew for each case: a tab character typed by one key must not be
        // blamed on the next.
        pane("fsSyntaxMemo1")->setText("source");
        pane("fsSyntaxMemo2")->setText("result");
        focusOn(c.from);
        press(c.key);
        EXPECT_EQ(pageName(), QString("tsFiles"));
        EXPECT_EQ(focusName(), QString(c.to));
        EXPECT_EQ(lines("fsSyntaxMemo1"), QStringList{"source"});
        EXPECT_EQ(lines("fsSyntaxMemo2"), QStringList{"result"});
        EXPECT_EQ(child<tv::ReadOnlyMemo>("Memo_EV")->lines().lines(), variables);
    }
    // The Ctrl+Shift+Tab that a test tool sends as Tab with both modifiers goes back, too.
    focusOn("fsSyntaxMemo2");
    press({"Ctrl+Shift+Tab as Tab", Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier});
    EXPECT_EQ(focusName(), QString("fsSyntaxMemo1"));

    // The wheel over the tab strip, either way, switches nothing.
    for (int angle : {-120, 120, -360}) {
        // Qt gives wheel angles in eighths of a degree: 120 is one notch of an ordinary wheel,
        // -360 three notches the other way.
        wheelOverTabStrip(angle);
        EXPECT_EQ(pageName(), QString("tsFiles")) << angle;
    }
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(Keyboard, EveryElementOfTheFileSystemTabIsReachedAndShowsItsFocus) {
    using tvtest::CtrlShiftTab;
    using tvtest::CtrlTab;
    using tvtest::ShiftTab;
    using tvtest::Tab;
    // Each pair is a key and the element it must lead to. Comparing the result with focusable()
    // catches an element that the round misses, which the single steps of the previous test would
    // not show.
    EXPECT_EQ(walk(tvtest::TabStrip, {{Tab, "Memo_EV"},
                                      {Tab, "fsSyntaxMemo1"},
                                      {CtrlTab, "fsSyntaxMemo2"},
                                      {CtrlTab, tvtest::TabStrip}}),
              focusable());
    EXPECT_EQ(walk(tvtest::TabStrip, {{ShiftTab, "fsSyntaxMemo2"},
                                      {CtrlShiftTab, "fsSyntaxMemo1"},
                                      {CtrlShiftTab, "Memo_EV"},
                                      {ShiftTab, tvtest::TabStrip}}),
              focusable());
    EXPECT_EQ(pageName(), QString("tsFiles"));
}

TEST_F(Keyboard, F9AndCtrlReturnInTheSourcePaneParseAsAClickDoes) {
    // Covers a blank at a line's end, a leading tab, two variables with values and one without.
    const QString source = "x $(Lib_Dir) \r\n\t$(SCR_DIR)$(Nope)";
    pane("fsSyntaxMemo1")->setText(source);
    pane("fsSyntaxMemo2")->setText("stale");
    QTest::mouseClick(child<QToolButton>("SpeedButton1"), Qt::LeftButton);
    const QStringList clicked = lines("fsSyntaxMemo2");
    // $(Lib_Dir) becomes lib/ and $(SCR_DIR) becomes FS/, while $(Nope) stays as written; the
    // leading tab survives and the trailing blank does not. This must hold before going on, since
    // the table below uses it as its reference.
    ASSERT_EQ(clicked, QStringList({"x lib/", "\tFS/$(Nope)"}));

    const struct {
        const char* focus;
        const tvtest::Key& key;
        bool parses;
    } cases[] = {
        {"fsSyntaxMemo1", tvtest::F9, true},
        {"fsSyntaxMemo2", tvtest::F9, true},
        {"Memo_EV", tvtest::F9, true},
        {tvtest::TabStrip, tvtest::F9, true},
        {"fsSyntaxMemo1", tvtest::CtrlReturn, true},
        {"fsSyntaxMemo2", tvtest::CtrlReturn, false},
        {"Memo_EV", tvtest::CtrlReturn, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key.name) + " in " + c.focus);
        pane("fsSyntaxMemo1")->setText(source);
        // Without the marker, a key that does nothing would pass on the result left by the case
        // before.
        pane("fsSyntaxMemo2")->setText("stale");
        focusOn(c.focus);
        press(c.key);
        // Ctrl+Return parses from the source pane alone; elsewhere the marker must stay whole, so
        // no line break may slip into the result pane either.
        EXPECT_EQ(lines("fsSyntaxMemo2"), c.parses ? clicked : QStringList{"stale"});
        // The blank after $(Lib_Dir) is gone even where no parse ran, because reading the lines
        // here strips it.
        EXPECT_EQ(lines("fsSyntaxMemo1"), QStringList({"x $(Lib_Dir)", "\t$(SCR_DIR)$(Nope)"}));
        // The key presses the button without giving it the focus.
        EXPECT_EQ(focusName(), QString(c.focus));
        EXPECT_EQ(pageName(), QString("tsFiles"));
    }
    // A key held down parses once: its repeats do nothing.
    for (const tvtest::Key& key : {tvtest::F9, tvtest::CtrlReturn}) {
        focusOn("fsSyntaxMemo1");
        pane("fsSyntaxMemo2")->setText("stale");
        // The first true makes this a key press, the last marks it as an auto-repeat. No ordinary
        // press comes before it, so any parse seen could only come from the repeat.
        QTest::simulateEvent(element("fsSyntaxMemo1"), true, key.key, key.modifiers, QString(),
                             true);
        settle();
        EXPECT_EQ(lines("fsSyntaxMemo2"), QStringList{"stale"}) << key.name;
    }

    // No click or key above may leave a new entry in the test's folder beside FS.
    EXPECT_EQ(tvtest::Entries(folder.path()), QStringList{"FS"});
    EXPECT_TRUE(notifier.messages.isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(Keyboard, ScreenReadersNameEveryElementOnBothTabs) {
    showDbTabOnce();
    const struct {
        const char* element;
        QString name;
    } elements[] = {
        {"Memo_EV", U16(u"Переменные окружения")},
        {"fsSyntaxMemo1", U16(u"Оригинал скрипта")},
        {"SpeedButton1", U16(u"Парсинг")},
        {"fsSyntaxMemo2", U16(u"После Парсинга")},
        {"DBGrid_Scr", U16(u"Список скриптов в БД")},
        {"fsSyntaxMemo3", U16(u"Оригинал скрипта")},
        {"sbFS_Parsing_from_DB", U16(u"Парсинг")},
        {"fsSyntaxMemo4", U16(u"После Парсинга")},
    };
    for (const auto& e : elements) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(element(e.element));
        // Stops here on null, as the next line dereferences the interface.
        ASSERT_NE(reader, nullptr) << e.element;
        EXPECT_EQ(reader->text(QAccessible::Name), e.name) << e.element;
    }
    // What is seen stays as it was: the captions keep their colons, the buttons show no text.
    EXPECT_EQ(child<QGroupBox>("GroupBox1")->title(), U16(u"Переменные окружения: "));
    EXPECT_EQ(child<QGroupBox>("GroupBox6")->title(), U16(u"После Парсинга:"));
    for (const char* button : {"SpeedButton1", "sbFS_Parsing_from_DB"}) {
        EXPECT_TRUE(child<QToolButton>(button)->text().isEmpty()) << button;
        EXPECT_EQ(child<QToolButton>(button)->toolTip(), U16(u"Парсинг")) << button;
    }
}

TEST_F(Keyboard, TheParseButtonDrawsItsFace) {
    auto* button = child<QToolButton>("SpeedButton1");
    EXPECT_FALSE(button->autoRaise());
    // Outside its picture the button is not bare window colour: it has a face and an edge.
    const QImage face = button->grab().toImage();
    // A 20 by 20 square in the middle is left out of the count, so the icon alone cannot make the
    // test pass.
    QRect picture(0, 0, 20, 20);
    picture.moveCenter(QRect(QPoint(0, 0), button->size()).center());
    const QRgb ground = button->palette().color(QPalette::Window).rgb();
    int drawn = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (!picture.contains(x, y) && face.pixel(x, y) != ground)
                ++drawn;
    // The bound is about half the outline. On a 30 by 30 button it is 60: a one-pixel edge on all
    // four sides gives 116 pixels and passes, while one along two adjoining sides gives 59 and
    // fails.
    EXPECT_GT(drawn, face.width() + face.height());
}

} // namespace
