// The file drop target: files dropped from the desktop onto a window reach
// one handler with the drop point and the full paths of the dropped items.
//
// The handler is called once per drop, after the drag has ended, from the
// event loop (as a posted message would be): a handler that opens a modal
// box does not hold the desktop's drag in the meantime.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

class TJvDragDrop : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AcceptDrag READ AcceptDrag WRITE setAcceptDrag)
public:
    explicit TJvDragDrop(QObject* parent = nullptr);

    // The window that takes the drops; its children that would take a drop
    // themselves (line edits) must leave drops alone for the window to get
    // them.
    QWidget* DropTarget() const { return m_target; }
    void setDropTarget(QWidget* target);

    // Whether dropped files are taken (true from the start).
    bool AcceptDrag() const { return m_accept; }
    void setAcceptDrag(bool accept);

    // The local paths carried by a drag, in its order; files and folders
    // alike, other addresses left out.
    static QStringList LocalPaths(const class QMimeData* data);

signals:
    // pos: the drop point in the target's coordinates.
    void drop(const QPoint& pos, const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_target;
    bool m_accept = true;
};
