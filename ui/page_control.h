#pragma once

#include <QTabWidget>

namespace tv {

// A tab widget whose changed() comes only from the user's switches (a click on a tab, the
// arrow keys on the tab strip, Ctrl+Tab; never the mouse wheel), after the new page is current
// and shown. The program selects pages through selectPage(), which raises nothing.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
    ~PageControl() override;

    void selectPage(QWidget* page);
    // Shows again the page the user's last switch left, raising nothing: for a switch the
    // window refuses.
    void undoSwitch();

signals:
    void changed();

private:
    void switched(int index);

    int shown_ = -1;    // the current page as last reported or selected
    int previous_ = -1; // the page before the user's last switch
};

} // namespace tv
