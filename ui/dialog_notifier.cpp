#include "ui/dialog_notifier.h"

#include "ui/override_cursor.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

namespace tv {
namespace {

// A message box that places itself once its size is known: at (x, y), or, for (-1, -1),
// centred on the work area of the screen that shows its owner.
class PlacedMessageBox : public QMessageBox {
public:
    PlacedMessageBox(Icon icon, const QString& title, const QString& text, QWidget* owner, int x,
                     int y)
        : QMessageBox(icon, title, text, QMessageBox::Ok, owner), x_(x), y_(y) {
        setTextFormat(Qt::PlainText);
        setWindowModality(Qt::ApplicationModal);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // sizes the box
        if (event->spontaneous())
            return;
        if (x_ == -1 && y_ == -1) {
            QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
            if (!screen)
                screen = QGuiApplication::primaryScreen();
            if (!screen)
                return;
            QRect box = frameGeometry();
            box.moveCenter(screen->availableGeometry().center());
            move(box.topLeft());
        } else {
            move(x_, y_);
        }
    }

private:
    int x_;
    int y_;
};

} // namespace

DialogNotifier::DialogNotifier(QWidget* owner, QString title)
    : owner_(owner), title_(std::move(title)) {}

void DialogNotifier::showMessage(const QString& text, int x, int y) {
    const OverrideCursor normal(Qt::ArrowCursor); // a box waits for the user, not for work
    PlacedMessageBox box(QMessageBox::NoIcon, title_, text, owner_, x, y);
    box.exec();
}

void DialogNotifier::showError(const QString& text) {
    const OverrideCursor normal(Qt::ArrowCursor);
    QMessageBox box(QMessageBox::Critical, title_, text, QMessageBox::Ok, owner_);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace tv
