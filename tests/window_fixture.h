#pragma once

// The real main window, its program folder a temporary folder, with the boxes it would show
// recorded instead of opened and its file dialogs answered by the test.

#include "tests/recording_notifier.h"
#include "tests/scripted_dialogs.h"
#include "tests/test_support.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace tvtest {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<tv::TfMain>(folder.file("Trelvane"), &notifier, &dialogs);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get())); // for the window's keys
    }

    // The window's element of that object name; the test fails when there is none.
    template <class T> T* child(const char* name) {
        T* found = window->findChild<T*>(QLatin1StringView(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QWidget* currentPage() { return child<QTabWidget>("pcMain")->currentWidget(); }
    // Clicks a tab as the user does: 0 the file-system tab, 1 the database tab.
    void clickTab(int index) {
        QTabBar* bar = child<QTabWidget>("pcMain")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        settle();
    }
    // The database tab is built when it first shows. Shows it as the program selects a page,
    // which opens nothing and raises no tab change, and selects the page that was current again.
    void showDbTabOnce() {
        auto* pages = child<tv::PageControl>("pcMain");
        QWidget* was = pages->currentWidget();
        pages->selectPage(child<QWidget>("tsDB"));
        pages->selectPage(was);
        settle();
    }
    // Lets the window do what it does after a change: lay out, fetch, repaint.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Presses a key of the window where the focus is, as the user does.
    void press(const QKeySequence& key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keySequence(target ? target : window.get(), key);
        settle();
    }

    TempFolder folder;
    RecordingNotifier notifier;
    ScriptedDialogs dialogs;
    std::unique_ptr<tv::TfMain> window;
};

} // namespace tvtest
