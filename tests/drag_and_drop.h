// A drag from another program, in the tests: the data dragged onto a window
// and dropped there as the desktop's drag does it.
#pragma once

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <QWindow>

// Drags the data onto the window at `at` (in the window) and drops it there:
// through the window's own window-system window, to the widget under the
// point, the move accepted before the drop as the desktop's drag does it.
// Returns whether the drop was taken.
inline bool DragAndDrop(QWidget* window, const QPoint& at, const QMimeData* data,
                        Qt::DropActions actions = Qt::CopyAction) {
    QWindow* handle = window->windowHandle();
    QDragEnterEvent enter(at, actions, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &enter);
    QDragMoveEvent move(at, actions, data, Qt::LeftButton, {});
    move.setAccepted(enter.isAccepted());
    move.setDropAction(enter.dropAction());
    QCoreApplication::sendEvent(handle, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(at, actions, data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &drop);
    return drop.isAccepted();
}
