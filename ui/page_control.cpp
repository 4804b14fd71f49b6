#include "ui/page_control.h"

#include <QSignalBlocker>
#include <QTabBar>
#include <QWheelEvent>

namespace tv {
namespace {

// The tab strip: the mouse wheel over it is not a way of switching pages.
class TabStrip : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

} // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
    setTabBar(new TabStrip(this));
    connect(this, &QTabWidget::currentChanged, this, &PageControl::switched);
}

PageControl::~PageControl() {
    // Pages removed while the children go are no switch by the user.
    disconnect(this, &QTabWidget::currentChanged, this, &PageControl::switched);
}

void PageControl::selectPage(QWidget* page) {
    // The tab bar still switches the shown page; only this widget's signals are held back.
    const QSignalBlocker silent(this);
    setCurrentWidget(page);
    shown_ = currentIndex();
}

void PageControl::undoSwitch() {
    if (previous_ >= 0)
        selectPage(widget(previous_));
}

void PageControl::switched(int index) {
    previous_ = shown_;
    shown_ = index;
    emit changed();
}

} // namespace tv
