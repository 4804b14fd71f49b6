/*
 * Watches the events of one widget: a drag or drop that carries a local file is answered here and
 * kept from the widget, and other events pass through.
 */
#include "ui/file_drop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace tv {
namespace {

QUrl droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return QUrl();
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url;
    return QUrl();
}

} // namespace

// The target is also the parent, so the filter is deleted with the widget it watches.
FileDrop::FileDrop(QWidget* target, std::function<void(const QUrl&)> open)
    : QObject(target), open_(std::move(open)) {
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedFile(drag->mimeData()).isEmpty())
            break;
        // The source may propose a move; a copy leaves the user's file where it is.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QUrl url = droppedFile(drop->mimeData());
        if (url.isEmpty())
            break;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        open_(url);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tv
