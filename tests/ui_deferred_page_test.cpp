// A page whose contents are built when it first shows: not before, once, and laid out and shown
// by the page's first paint however it comes to show.

#include "tests/event_watch.h"
#include "tests/test_support.h"
#include "ui/deferred_page.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace {

// A window whose stack holds a plain page and a deferred one with one label; the label's
// geometry and visibility are taken when the deferred page first paints.
struct Window {
    Window() {
        window.resize(300, 200);
        auto* layout = new QVBoxLayout(&window);
        stack = new QStackedWidget;
        layout->addWidget(stack);
        stack->addWidget(new QWidget);
        deferred = new tv::DeferredPage(
            [this](QWidget* page) {
                ++builds;
                auto* label = new QLabel(QStringLiteral("built"));
                label->setObjectName(QStringLiteral("content"));
                (new QVBoxLayout(page))->addWidget(label);
            },
            nullptr);
        stack->addWidget(deferred);
        paints = std::make_unique<tvtest::EventWatch>(deferred, QEvent::Paint, [this] {
            if (QLabel* label = content()) {
                atPaint.size = label->size();
                atPaint.visible = label->isVisible();
            }
        });
    }
    QLabel* content() const { return deferred->findChild<QLabel*>(QStringLiteral("content")); }

    struct {
        QSize size;
        bool visible = false;
    } atPaint;
    QWidget window;
    QStackedWidget* stack = nullptr;
    tv::DeferredPage* deferred = nullptr;
    int builds = 0;
    std::unique_ptr<tvtest::EventWatch> paints; // goes before the window
};

TEST(DeferredPage, IsBuiltOnceByTheMomentItFirstShows) {
    const struct {
        const char* what;
        std::function<void(Window&)> show; // shows the deferred page one way
    } ways[] = {
        {"switched to while the window shows",
         [](Window& w) {
             w.window.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
             EXPECT_EQ(w.builds, 0);
             w.stack->setCurrentWidget(w.deferred);
         }},
        {"current when the window shows",
         [](Window& w) {
             w.stack->setCurrentWidget(w.deferred);
             EXPECT_EQ(w.builds, 0); // a switch while hidden builds nothing
             w.window.show();
             ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        Window w;
        way.show(w);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        ASSERT_GT(w.paints->count, 0);
        EXPECT_EQ(w.builds, 1);
        ASSERT_NE(w.content(), nullptr);
        EXPECT_TRUE(w.atPaint.visible);
        EXPECT_FALSE(w.atPaint.size.isEmpty());
        EXPECT_TRUE(w.content()->isVisible());
        EXPECT_EQ(w.content()->size(), w.atPaint.size); // laid out before it painted

        // Away and back, and asked for: nothing is built again.
        w.stack->setCurrentIndex(0);
        w.stack->setCurrentWidget(w.deferred);
        w.deferred->build();
        EXPECT_EQ(w.builds, 1);
    }
}

TEST(DeferredPage, IsBuiltWhenAskedForBeforeItEverShows) {
    Window w;
    EXPECT_FALSE(w.deferred->isBuilt());
    w.deferred->build();
    EXPECT_TRUE(w.deferred->isBuilt());
    EXPECT_NE(w.content(), nullptr);
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    w.stack->setCurrentWidget(w.deferred);
    EXPECT_TRUE(w.content()->isVisible());
    EXPECT_EQ(w.builds, 1);
}

} // namespace
