#include "ui/boxes.h"

#include "ui/override_cursor.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>
#include <QtGlobal>
#include <algorithm>

namespace tv {
namespace {

// Where a box goes once its size is known.
enum class Place {
    OverOwner, // where Qt puts a box over its owner
    Centred,   // centred on the screen that shows its owner
    At,        // at a given point
};

// Every box of the program: modal, owned, plain text, one OK button, the title as caption.
class Box : public QMessageBox {
public:
    Box(Icon icon, const QString& title, const QString& text, QWidget* owner, Place place,
        QPoint at = {})
        : QMessageBox(icon, title, text, QMessageBox::Ok, owner), place_(place), at_(at) {
        setTextFormat(Qt::PlainText);
        setWindowModality(Qt::ApplicationModal);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // sizes the box
        if (event->spontaneous())
            return;
        if (place_ == Place::Centred) {
            const QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
            CentreOnScreen(*this, screen ? screen : QGuiApplication::primaryScreen());
        } else if (place_ == Place::At) {
            move(at_);
        }
    }

private:
    Place place_;
    QPoint at_;
};

} // namespace

void ShowEscapedError(Notifier& notifier, std::exception_ptr error) noexcept {
    try {
        if (const std::optional<QString> text = ErrorBoxText(error))
            notifier.showError(*text);
    } catch (...) {
        qWarning("An error box could not be shown.");
    }
}

DialogNotifier::DialogNotifier(QWidget* owner, QString title)
    : owner_(owner), title_(std::move(title)) {}

void DialogNotifier::showMessage(const QString& text, int x, int y) {
    const OverrideCursor normal(Qt::ArrowCursor); // a box waits for the user, not for work
    const bool centred = x == -1 && y == -1;
    Box box(QMessageBox::NoIcon, title_, text, owner_, centred ? Place::Centred : Place::At,
            QPoint(x, y));
    box.exec();
}

void DialogNotifier::showError(const QString& text) {
    const OverrideCursor normal(Qt::ArrowCursor);
    Box box(QMessageBox::Critical, title_, text, owner_, Place::OverOwner);
    box.exec();
}

void CentreOnScreen(QWidget& window, const QScreen* screen) {
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    window.move(std::max(area.left(), area.left() + (area.width() - frame.width()) / 2),
                std::max(area.top(), area.top() + (area.height() - frame.height()) / 2));
}

} // namespace tv
