// The application title, the error box's text, the handler guard, the real message and
// error boxes, and where windows and boxes go on the screen.

#include "core/error.h"
#include "tests/recording_notifier.h"
#include "tests/test_support.h"
#include "ui/app_title.h"
#include "ui/boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <stdexcept>

namespace {

using tvtest::U16;

// The folder goes first, so the dot in "my.tools" does not count. Then "trelVane.v2.exe" is cut to
// "trelVane" and becomes "trelvane": the first character keeps its case and is not raised. A name
// that begins with a dot leaves an empty title.
TEST(ApplicationTitle, FileNameCutBeforeTheFirstDotAndLowerCasedAfterItsFirstCharacter) {
    const struct {
        QString path;
        QString title;
    } cases[] = {
        {"/opt/tools/Trelvane", "Trelvane"},
        {"/opt/tools/TRELVANE.EXE", "Trelvane"},
        {"/opt/my.tools/trelVane.v2.exe", "trelvane"},
        {U16(u"/opt/ПРОГРАММА.exe"), U16(u"Программа")},
        {"Trelvane", "Trelvane"},
        {"/opt/tools/.hidden", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::ApplicationTitle(c.path), c.title) << c.path.toStdString();
}

// Hands back the raised exception with whatever is nested in it, so that it can be examined after
// the handler has ended. The result is null when nothing was raised.
std::exception_ptr caught(const std::function<void()>& raise) {
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void nested(const QString& outer, const QString& inner) {
    try {
        throw tv::Error(inner);
    } catch (...) {
        // std::throw_with_nested attaches the exception being handled at that moment, so it has to
        // be called inside the catch block for inner to become the nested one.
        std::throw_with_nested(tv::Error(outer));
    }
}

// The deepest message that is not empty wins. A full stop is added only if the last character's
// code is above that of the stop, U+002E: a blank, a comma and a hyphen lie below it and stay as
// they are, while a slash and a question mark lie above it, which gives "Why?.".
TEST(ErrorBoxText, InnermostNonEmptyMessageWithAFullStopUnlessItEndsAtOrBelowTheStop) {
    const struct {
        const char* name;
        std::function<void()> raise;
        QString text;
    } cases[] = {
        {"plain", [] { throw tv::Error("Boom"); }, "Boom."},
        {"ends in a stop", [] { throw tv::Error("Done."); }, "Done."},
        {"ends in a blank", [] { throw tv::Error("Trailing "); }, "Trailing "},
        {"ends in a comma", [] { throw tv::Error("a,"); }, "a,"},
        {"ends in a hyphen", [] { throw tv::Error("a-"); }, "a-"},
        {"ends in a slash", [] { throw tv::Error("a/"); }, "a/."},
        {"ends in a question mark", [] { throw tv::Error("Why?"); }, "Why?."},
        {"cyrillic", [] { throw tv::Error(U16(u"Ошибка")); }, U16(u"Ошибка.")},
        {"empty", [] { throw tv::Error(""); }, ""},
        {"standard exception", [] { throw std::runtime_error("disk full"); }, "disk full."},
        {"nested", [] { nested("Outer", "Inner"); }, "Inner."},
        {"nested with an empty inner message", [] { nested("Outer", ""); }, "Outer."},
        {"three deep, innermost empty",
         [] {
             // Builds Outer around Middle around an error without text. The empty one is passed
             // over, and the next one outwards gives the message.
             try {
                 nested("Middle", "");
             } catch (...) {
                 std::throw_with_nested(tv::Error("Outer"));
             }
         },
         "Middle."},
        {"nested outside any handler", [] { std::throw_with_nested(tv::Error("Alone")); },
         "Alone."},
    };
    for (const auto& c : cases) {
        const std::optional<QString> text = tv::ErrorBoxText(caught(c.raise));
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
    }
    // An Abort yields no text at all, which is not the same as the empty text of an error without
    // a message.
    EXPECT_FALSE(tv::ErrorBoxText(caught([] { throw tv::Abort(); })).has_value());
}

// The later lines are reached only because RunHandler lets none of these exceptions out.
TEST(RunHandler, ShowsWhatEscapesAndNothingForAbortOrSuccess) {
    tvtest::RecordingNotifier notifier;
    bool ranOn = false;
    tv::RunHandler(notifier, [&] {
        ranOn = true;
        nested("Outer", "Cannot create file");
    });
    tv::RunHandler(notifier, [] { throw tv::Abort(); });
    tv::RunHandler(notifier, [] {});
    EXPECT_TRUE(ranOn);
    // Three runs leave exactly one error, with the text that ErrorBoxText builds: the inner
    // message and its added stop.
    EXPECT_EQ(notifier.errors, QStringList{"Cannot create file."});
    EXPECT_TRUE(notifier.messages.isEmpty());
}

// Opens the box, lets inspect() look at it once it is on screen, then presses its button.
void inspectBox(const std::function<void()>& open,
                const std::function<void(QMessageBox&)>& inspect) {
    bool seen = false;
    // The timer has to be set before open(), which does not return while the box is up. It fires
    // in the box's own event loop, when the box is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        EXPECT_NE(box, nullptr);
        if (!box)
            return;
        seen = true;
        inspect(*box);
        // Pressing the button ends that loop and lets open() return, so the locals captured by
        // reference are still alive here.
        box->buttons().first()->click();
    });
    open();
    // Without this check, a box that never came up would skip every inspection and pass.
    EXPECT_TRUE(seen);
}

// Both boxes go through the same checks and differ in icon and placement. The position -1, -1 asks
// for the message box to be centred; where the error box goes is not checked here.
TEST(DialogNotifier, BoxesAreModalOwnedCaptionedWithOneOkButton) {
    QWidget owner;
    owner.resize(300, 200);
    owner.show();
    tv::DialogNotifier notifier(&owner, "Trelvane");

    const struct {
        const char* name;
        std::function<void()> open;
        QMessageBox::Icon icon;
        bool centredOnScreen;
    } cases[] = {
        {"message box", [&] { notifier.showMessage(U16(u"Не найдена папка"), -1, -1); },
         QMessageBox::NoIcon, true},
        {"error box", [&] { notifier.showError(U16(u"Не найдена папка")); }, QMessageBox::Critical,
         false},
    };
    for (const auto& c : cases) {
        inspectBox(c.open, [&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), "Trelvane") << c.name;
            EXPECT_EQ(box.text(), U16(u"Не найдена папка")) << c.name;
            EXPECT_EQ(box.icon(), c.icon) << c.name;
            EXPECT_EQ(box.buttons().size(), 1) << c.name;
            EXPECT_EQ(box.standardButton(box.buttons().first()), QMessageBox::Ok) << c.name;
            EXPECT_EQ(box.parentWidget(), &owner) << c.name;
            EXPECT_TRUE(box.isModal()) << c.name;
            if (c.centredOnScreen) {
                // The available geometry leaves out panels and task bars, so the centre is that of
                // the work area and not of the whole screen.
                const QPoint centre = owner.screen()->availableGeometry().center();
                EXPECT_LE((box.frameGeometry().center() - centre).manhattanLength(), 2) << c.name;
            }
        });
    }
}

// The main window and the centred message box share this placement.
TEST(CentreOnScreen, MiddleOfTheWorkAreaNeverBeyondItsCorner) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // An odd size has no exact middle pixel, so the check below allows a distance of 2, the sum
    // over both axes.
    for (const QSize size : {QSize(300, 200), QSize(301, 201)}) {
        QWidget window;
        window.resize(size);
        tv::CentreOnScreen(window, screen);
        EXPECT_LE((window.frameGeometry().center() - area.center()).manhattanLength(), 2)
            << size.width();
    }
    // Larger than the work area: its corner at the area's, so the title bar stays in reach.
    QWidget large;
    // Plain centring would put the corner 200 to the left of the area's and 150 above it.
    large.resize(area.size() + QSize(400, 300));
    tv::CentreOnScreen(large, screen);
    EXPECT_EQ(large.frameGeometry().topLeft(), area.topLeft());

    QWidget nowhere;
    // A position set by hand shows that a null screen leaves the window where it was.
    nowhere.move(7, 9);
    tv::CentreOnScreen(nowhere, nullptr);
    EXPECT_EQ(nowhere.pos(), QPoint(7, 9));
}

TEST(DialogNotifier, MessageBoxGoesWhereItIsPlaced) {
    QWidget owner;
    owner.show();
    tv::DialogNotifier notifier(&owner, "Trelvane");
    // Coordinates other than -1, -1 are taken as the box's own position on the screen, with no
    // centring.
    inspectBox([&] { notifier.showMessage("here", 40, 30); },
               [](QMessageBox& box) { EXPECT_EQ(box.pos(), QPoint(40, 30)); });
}

} // namespace
