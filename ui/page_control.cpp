#include "ui/page_control.h"

#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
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

// QTabWidget answers every layout request by laying out its strip and page area again and then
// repainting itself whole, even when nothing moved: a page whose contents change their size hint
// (an editor's scroll bars settling after the first paint) repainted the whole window twice at
// start-up. The same layout runs here; the repaint only when the strip or the page area moved,
// since nothing else of the tab widget's own painting depends on it.
bool PageControl::event(QEvent* event) {
    if (event->type() != QEvent::LayoutRequest || !updatesEnabled())
        return QTabWidget::event(event);
    const QWidget* pages = pageArea();
    const QRect stripWas = tabBar()->geometry();
    const QRect pagesWas = pages ? pages->geometry() : QRect();
    setAttribute(Qt::WA_UpdatesDisabled); // for this widget alone, unlike setUpdatesEnabled()
    const bool handled = QTabWidget::event(event);
    setAttribute(Qt::WA_UpdatesDisabled, false);
    if (!pages || tabBar()->geometry() != stripWas || pages->geometry() != pagesWas)
        update();
    return handled;
}

// QTabWidget lays its strip and page area out only while it is visible; its first size comes
// just before it is, so the window's first show laid the current page out at the size the page
// area had while hidden, showed it so, and laid it out again from the show event. The same
// layout, by the style's own rectangles, is done here first, and the page shows at its size.
void PageControl::resizeEvent(QResizeEvent* event) {
    QTabWidget::resizeEvent(event);
    QWidget* pages = isVisible() ? nullptr : pageArea();
    if (!pages)
        return;
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    tabBar()->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this));
    pages->setGeometry(style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this));
}

QWidget* PageControl::pageArea() const {
    return findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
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
