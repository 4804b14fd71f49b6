#pragma once

#include <QObject>
#include <QUrl>
#include <functional>

class QWidget;

namespace tv {

// Lets a widget take a file dropped on it: a drop that carries a local file runs open with the
// file's URL (the first one of several); every other drop goes on to the widget as before,
// so text dragged within an editor still moves.
class FileDrop : public QObject {
public:
    FileDrop(QWidget* target, std::function<void(const QUrl&)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QUrl&)> open_;
};

} // namespace tv
