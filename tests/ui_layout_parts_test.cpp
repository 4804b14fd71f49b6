// The window's layout parts: a group box's minimum size follows every change a plain group box's
// would.

#include "tests/test_support.h"
#include "ui/layout_parts.h"

#include <QFont>
#include <QGroupBox>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>

namespace {

using tvtest::U16;

// A group box as MakeGroupBox makes it, beside a plain one of the same caption and contents.
struct Boxes {
    explicit Boxes(const QString& caption) {
        madeContent = new QWidget;
        made.reset(tv::MakeGroupBox("made", caption, madeContent));
        plain = std::make_unique<QGroupBox>(caption);
        auto* layout = new QVBoxLayout(plain.get());
        layout->setContentsMargins(2, 2, 2, 2);
        plainContent = new QWidget;
        layout->addWidget(plainContent);
    }
    // Applies a change to both boxes, or to both contents.
    void change(const std::function<void(QGroupBox*, QWidget*)>& apply) {
        apply(made.get(), madeContent);
        apply(plain.get(), plainContent);
    }

    std::unique_ptr<QGroupBox> made;
    std::unique_ptr<QGroupBox> plain;
    QWidget* madeContent;
    QWidget* plainContent;
};

TEST(LayoutParts, AGroupBoxsMinimumSizeFollowsItsCaptionFontStyleAndContents) {
    const struct {
        const char* what;
        std::function<void(QGroupBox*, QWidget*)> apply;
        bool resizes = true;
    } changes[] = {
        {"a longer caption",
         [](QGroupBox* box, QWidget*) { box->setTitle(U16(u"Список скриптов в базе данных: ")); }},
        {"a larger font",
         [](QGroupBox* box, QWidget*) {
             QFont font(QStringLiteral("Tahoma"));
             font.setPixelSize(30);
             box->setFont(font);
         }},
        {"another style",
         [](QGroupBox* box, QWidget*) {
             QStyle* style = QStyleFactory::create("Windows");
             style->setParent(box);
             box->setStyle(style);
         }},
        {"a check box", [](QGroupBox* box, QWidget*) { box->setCheckable(true); }},
        {"a short caption", [](QGroupBox* box, QWidget*) { box->setTitle("x"); }},
        {"wider contents", [](QGroupBox*, QWidget* content) { content->setMinimumWidth(900); }},
        {"taller contents", [](QGroupBox*, QWidget* content) { content->setMinimumHeight(300); }},
        // Changes a box must follow whether or not they change its size.
        {"a flat frame", [](QGroupBox* box, QWidget*) { box->setFlat(true); }, false},
        {"the caption centred",
         [](QGroupBox* box, QWidget*) { box->setAlignment(Qt::AlignHCenter); }, false},
    };
    Boxes boxes(U16(u"Оригинал скрипта: "));
    ASSERT_EQ(boxes.made->minimumSizeHint(), boxes.plain->minimumSizeHint());
    for (const auto& c : changes) {
        const QSize before = boxes.made->minimumSizeHint();
        boxes.change(c.apply);
        EXPECT_EQ(boxes.made->minimumSizeHint(), boxes.plain->minimumSizeHint()) << c.what;
        if (c.resizes) {
            EXPECT_NE(boxes.made->minimumSizeHint(), before) << c.what;
        }
    }
}

} // namespace
