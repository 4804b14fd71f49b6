#include "ui/page_control.h"

#include <QSignalBlocker>

namespace tv {

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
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
