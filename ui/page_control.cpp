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
    connect(this, &QTabWidget::currentChanged, this, &PageControl::changed);
}

PageControl::~PageControl() {
    // Pages removed while the children go are no switch by the user.
    disconnect(this, &QTabWidget::currentChanged, this, &PageControl::changed);
}

void PageControl::selectPage(QWidget* page) {
    // The tab bar still switches the shown page; only this widget's signals are held back.
    const QSignalBlocker silent(this);
    setCurrentWidget(page);
}

} // namespace tv
