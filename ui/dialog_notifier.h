#pragma once

#include "core/notifier.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace tv {

// The real message box and default error box: modal, owned by the main window, one OK
// button, the application title as caption. The message box has no icon; the error box has
// the critical one.
class DialogNotifier : public Notifier {
public:
    DialogNotifier(QWidget* owner, QString title);

    void showMessage(const QString& text, int x = -1, int y = -1) override;
    void showError(const QString& text) override;

private:
    QPointer<QWidget> owner_;
    QString title_;
};

} // namespace tv
