/*
 * Routes one widget's drag-and-drop events to the drop signal through an event filter installed on
 * that widget. setDropTarget moves the filter and the drop acceptance from the old target to the
 * new one, and setAcceptDrag keeps the target's acceptance equal to m_accept. A drag is taken only
 * while it carries a local path and allows copying; the drop is answered at once and its signal
 * posted.
 */
#include "jvdragdrop.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

TJvDragDrop::TJvDragDrop(QObject* parent) : QObject(parent) {}

void TJvDragDrop::setDropTarget(QWidget* target) {
    // The old target is released first, so the filter never stays on a widget that is no longer
    // the target.
    if (m_target) {
        m_target->removeEventFilter(this);
        m_target->setAcceptDrops(false);
    }
    m_target = target;
    if (m_target) {
        m_target->installEventFilter(this);
        m_target->setAcceptDrops(m_accept);
    }
}

void TJvDragDrop::setAcceptDrag(bool accept) {
    m_accept = accept;
    if (m_target)
        m_target->setAcceptDrops(accept);
}

QStringList TJvDragDrop::LocalPaths(const QMimeData* data) {
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    return paths;
}

bool TJvDragDrop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_target)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // DragMove is checked as well as DragEnter, so AcceptDrag turned off during a drag refuses
        // it at the next move.
        if (m_accept && !LocalPaths(drag->mimeData()).isEmpty() &&
            (drag->possibleActions() & Qt::CopyAction)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* dropped = static_cast<QDropEvent*>(event);
        const QStringList paths = LocalPaths(dropped->mimeData());
        if (!m_accept || paths.isEmpty()) {
            dropped->ignore();
            return true;
        }
        dropped->setDropAction(Qt::CopyAction);
        dropped->accept();
        const QPoint pos = dropped->position().toPoint();
        // Queued, so the handler runs after this drop event has returned; pos and paths are
        // captured by value.
        QMetaObject::invokeMethod(
            this, [this, pos, paths] { emit drop(pos, paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
