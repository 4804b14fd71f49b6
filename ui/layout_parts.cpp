/*
 * Makes the building blocks of a page: captioned boxes, panels, splitters with a silver handle,
 * button columns and rows. The makers that wrap widgets put the new container under the parent of
 * a widget they are given; adding the widgets to the container's layout or splitter then moves
 * them into it. Widgets should therefore have their parent before they are passed in.
 */
#include "ui/layout_parts.h"

#include "core/strings.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSplitterHandle>
#include <QToolButton>
#include <QVBoxLayout>

namespace tv {
namespace {

constexpr int DividerWidth = 3;
constexpr int ButtonHeight = 40;

class SilverHandle : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(192, 192, 192));
    }
};

class Divider : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    // QSplitter calls this when it needs a handle, so the silver painting applies without further
    // setup.
    QSplitterHandle* createHandle() override { return new SilverHandle(orientation(), this); }
};

} // namespace

QGroupBox* MakeGroupBox(const char* name, const QString& caption, QWidget* content) {
    // Screen readers read the framed element, not the box: it carries the caption as its name.
    QString readName = TrimRight(caption);
    // The caption "Переменные окружения: " is thus read out without its closing space and colon.
    if (readName.endsWith(u':'))
        readName.chop(1);
    // A widget that passes its focus on has a focus proxy, and the reader lands on that one, so
    // both get the name. Without a proxy the second pointer is null.
    for (QWidget* named : {content, content->focusProxy()})
        if (named)
            named->setAccessibleName(readName);
    auto* box = new QGroupBox(caption, content->parentWidget());
    box->setObjectName(QLatin1StringView(name));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(content);
    return box;
}

QFrame* MakePanel(const char* name, Bevel bevel, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1StringView(name));
    if (bevel == Bevel::RaisedLowered) {
        // A shaded box one line wide draws the raised outer and the lowered inner edge.
        panel->setFrameStyle(QFrame::Box | QFrame::Raised);
        panel->setLineWidth(1);
        panel->setMidLineWidth(0);
    } else {
        panel->setFrameStyle(QFrame::NoFrame);
    }
    return panel;
}

void Fill(QWidget* container, QWidget* child) {
    EdgeToEdge<QVBoxLayout>(container)->addWidget(child);
}

QSplitter* MakeDivider(const char* name, Qt::Orientation orientation, QWidget* first, int firstSize,
                       QWidget* second) {
    auto* divider = new Divider(orientation, first->parentWidget());
    divider->setObjectName(QLatin1StringView(name));
    divider->setHandleWidth(DividerWidth);
    // The user can drag a part down to its minimum size but not make it vanish.
    divider->setChildrenCollapsible(false);
    divider->addWidget(first);
    divider->addWidget(second);
    // With stretch factors set, the first part keeps its size and the second takes the rest.
    divider->setStretchFactor(0, 0);
    divider->setStretchFactor(1, 1);
    divider->setSizes({firstSize, 1});
    return divider;
}

QFrame* MakeButtonColumn(const char* name, int width, const char* topSpacerName,
                         int topSpacerHeight, QToolButton* button, const char* bottomSpacerName,
                         int bottomSpacerHeight) {
    // Taken before the layout below moves the button into the column and so changes its parent.
    QWidget* parent = button->parentWidget();
    QFrame* column = MakePanel(name, Bevel::None, parent);
    column->setFixedWidth(width);
    auto* layout = EdgeToEdge<QVBoxLayout>(column);
    QFrame* top = MakePanel(topSpacerName, Bevel::None, parent);
    top->setFixedHeight(topSpacerHeight);
    layout->addWidget(top);
    button->setFixedHeight(ButtonHeight);
    // The button fills the width of the column, while its height stays fixed.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(button);
    // A null name leaves the lower spacer out, and its height is then ignored.
    if (bottomSpacerName) {
        QFrame* bottom = MakePanel(bottomSpacerName, Bevel::None, parent);
        bottom->setFixedHeight(bottomSpacerHeight);
        layout->addWidget(bottom);
    }
    // Takes up the height left over, so the button stays right under the top spacer.
    layout->addStretch(1);
    return column;
}

QWidget* MakeRow(std::initializer_list<QWidget*> widgets) {
    // An empty list gives a row without a parent, which the caller then has to place or delete.
    auto* row = new QWidget(widgets.size() ? (*widgets.begin())->parentWidget() : nullptr);
    auto* layout = EdgeToEdge<QHBoxLayout>(row);
    for (QWidget* widget : widgets) {
        // setFixedWidth() makes minimum and maximum equal, as for a button column. Such a widget
        // gets no stretch, and the others share the remaining width.
        const bool fixedWidth = widget->minimumWidth() == widget->maximumWidth();
        layout->addWidget(widget, fixedWidth ? 0 : 1);
    }
    return row;
}

} // namespace tv
