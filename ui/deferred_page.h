#pragma once

#include <QWidget>
#include <functional>

namespace tv {

// A tab page whose contents are built the first time they are needed: just before the page
// first shows on screen, or at the first call to build(). A window that opens on another page
// then pays nothing for this one until the user visits it, and every element of the page has
// its name and geometry by the moment the page shows.
class DeferredPage : public QWidget {
public:
    // contents fills the page; it runs once.
    DeferredPage(std::function<void(QWidget* page)> contents, QWidget* parent);

    // Builds the contents now, unless they are built.
    void build();
    bool isBuilt() const { return !contents_; }

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(QWidget* page)> contents_;
};

} // namespace tv
