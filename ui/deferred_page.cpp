#include "ui/deferred_page.h"

#include <QLayout>

namespace tv {

DeferredPage::DeferredPage(std::function<void(QWidget* page)> contents, QWidget* parent)
    : QWidget(parent), contents_(std::move(contents)) {}

void DeferredPage::build() {
    if (!contents_)
        return;
    const auto contents = std::move(contents_);
    contents_ = nullptr;
    contents(this);
}

// A page switched to while its window shows is shown through here: the contents are built
// first, so they are laid out and shown together with the page. A switch while the window is
// hidden builds nothing; the page may well be switched away before the window shows.
void DeferredPage::setVisible(bool visible) {
    if (visible && !isBuilt() && parentWidget() && parentWidget()->isVisible())
        build();
    QWidget::setVisible(visible);
}

// A window shown with this page current shows the page without the call above: the contents
// are then built and shown here, laid out before the first paint.
void DeferredPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (isBuilt())
        return;
    build();
    if (layout())
        layout()->activate();
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
            child->show();
}

} // namespace tv
