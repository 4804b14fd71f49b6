#pragma once

// The main window driven from the keyboard: the window active, keys pressed where the focus
// is (shortcuts first, as on a real keyboard), the focus followed by element name.

#include "ui/editor_pane.h"

#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>

namespace tvtest {

// A key as the keyboard sends it: Shift+Tab arrives as Backtab.
struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
inline const Key Tab{"Tab", Qt::Key_Tab, Qt::NoModifier};
inline const Key ShiftTab{"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier};
inline const Key CtrlTab{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier};
inline const Key CtrlShiftTab{"Ctrl+Shift+Tab", Qt::Key_Backtab,
                              Qt::ControlModifier | Qt::ShiftModifier};
inline const Key F9{"F9", Qt::Key_F9, Qt::NoModifier};
inline const Key CtrlReturn{"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier};

// The name the tests give the tab strip, which has no object name of its own.
inline const char* const TabStrip = "tab strip";

// Base is a fixture with the real main window (tvtest::WindowTest or one derived from it).
template <class Base> class KeyboardTest : public Base {
protected:
    void SetUp() override {
        // Carets that do not blink: a picture of a focused pane always shows its caret.
        QApplication::setCursorFlashTime(0);
        Base::SetUp();
        this->window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this->window.get()));
    }
    void TearDown() override {
        QApplication::setCursorFlashTime(flashTime_);
        Base::TearDown();
    }

    // The widget that takes the focus for an element: an editor pane's editor, the tab strip.
    QWidget* element(const char* name) {
        if (QLatin1StringView(name) == QLatin1StringView(TabStrip))
            return this->template child<QTabWidget>("pcMain")->tabBar();
        if (auto* pane = this->window->template findChild<tv::EditorPane*>(name))
            return pane->editor();
        return this->template child<QWidget>(name);
    }
    // The element's name for a widget that takes the focus.
    static QString nameOf(const QWidget* widget) {
        if (!widget)
            return "no focus";
        if (qobject_cast<const QTabBar*>(widget))
            return TabStrip;
        while (widget && widget->objectName().isEmpty())
            widget = widget->parentWidget(); // an editor is named by its pane
        return widget ? widget->objectName() : "unnamed";
    }
    QString focusName() { return nameOf(QApplication::focusWidget()); }
    QString pageName() { return this->currentPage()->objectName(); }
    void focusOn(const char* name) {
        element(name)->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(focusName(), QString(name));
    }
    // Pressed where the focus is.
    void press(const Key& key) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << key.name;
        QTest::keyClick(target, key.key, key.modifiers);
        this->settle();
    }
    void wheelOverTabStrip(int angle) {
        QTabBar* strip = this->template child<QTabWidget>("pcMain")->tabBar();
        const QPointF at = strip->tabRect(0).center();
        QWheelEvent event(at, strip->mapToGlobal(at), {}, {0, angle}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip, &event);
        this->settle();
    }
    // Every shown element of the window that the keyboard focus can stop at.
    QStringList focusable() {
        QStringList names;
        for (const QWidget* widget : this->window->template findChildren<QWidget*>())
            if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() &&
                widget->isEnabled() && !widget->focusProxy())
                names << nameOf(widget);
        names.sort();
        return names;
    }

    // A way round the current page: from the first element, each key leads to the next.
    struct Step {
        const Key& key;
        const char* to;
    };
    // Walks the route and checks at every stop that the element shows that it has the focus:
    // its picture differs from the one it gives without the focus. Returns the elements met,
    // sorted.
    QStringList walk(const char* from, std::initializer_list<Step> route) {
        QStringList met;
        focusOn(from);
        met << from;
        for (const Step& step : route) {
            SCOPED_TRACE(std::string(step.key.name) + " to " + step.to);
            const QImage unfocused = element(step.to)->grab().toImage();
            press(step.key);
            EXPECT_EQ(focusName(), QString(step.to));
            EXPECT_NE(element(step.to)->grab().toImage(), unfocused);
            met << step.to;
        }
        met.sort();
        met.removeDuplicates();
        return met;
    }

private:
    const int flashTime_ = QApplication::cursorFlashTime();
};

} // namespace tvtest
