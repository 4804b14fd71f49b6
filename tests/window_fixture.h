#pragma once

// The real main window, its program folder a temporary folder, with the boxes it would show
// recorded instead of opened.

#include "tests/recording_notifier.h"
#include "tests/test_support.h"
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <memory>

namespace tvtest {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<tv::TfMain>(folder.file("Trelvane"), &notifier);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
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
    // Lets the window do what it does after a change: lay out, fetch, repaint.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TempFolder folder;
    RecordingNotifier notifier;
    std::unique_ptr<tv::TfMain> window;
};

} // namespace tvtest
