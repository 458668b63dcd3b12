/*
 * Tests TJvDragDrop on a shown window that holds a line edit. Dropped local files raise the drop
 * signal once, after the drag has ended, with the drop point and their native paths. Web links and
 * plain text are refused, and turning AcceptDrag off refuses every drop. DragAndDrop simulates the
 * whole drag and returns whether the target accepted it.
 */
#include "drag_and_drop.h"
#include "jvdragdrop.h"
#include "qt_printers.h"

#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {
bool dropOn(QWidget& window, const QPoint& pos, QMimeData* data) {
    // Both copy and move are offered, so acceptance depends only on the data and the target.
    return DragAndDrop(&window, pos, data, Qt::CopyAction | Qt::MoveAction);
}

struct Window {
    QWidget widget;
    // The edit and the target are declared after widget, so they are built after it and are
    // parented to a widget that already exists.
    QLineEdit* edit = new QLineEdit(&widget);
    TJvDragDrop target{&widget};
    Window() {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(edit);
        layout->addStretch();
        edit->setAcceptDrops(false); // line edits leave drops to the window
        target.setDropTarget(&widget);
        widget.resize(300, 200);
        widget.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }
};
} // namespace

TEST(JvDragDrop, DroppedFilesReachTheHandlerOnceWithTheirPathsAndThePoint) {
    Window window;
    QSignalSpy spy(&window.target, &TJvDragDrop::drop);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/CIS.txt")),
                   QUrl(QStringLiteral("https://example.org/x")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/dossier"))});
    data->setText(QStringLiteral("file:///tmp/CIS.txt"));
    // Over the line edit: the window takes it all the same.
    const QPoint overEdit = window.edit->geometry().center();
    EXPECT_TRUE(dropOn(window.widget, overEdit, data));
    EXPECT_EQ(spy.count(), 0); // handled once the drag has ended
    QCoreApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toPoint(), overEdit);
    // The web link is left out: only the two local paths arrive, in the order given, with the
    // platform's separators.
    EXPECT_EQ(spy[0][1].toStringList(),
              (QStringList{QDir::toNativeSeparators(QStringLiteral("/tmp/CIS.txt")),
                           QDir::toNativeSeparators(QStringLiteral("/tmp/dossier"))}));
    // The text part of the data never reaches the edit.
    EXPECT_TRUE(window.edit->text().isEmpty());
    delete data;
}

TEST(JvDragDrop, NothingButLocalFilesIsTaken) {
    Window window;
    QSignalSpy spy(&window.target, &TJvDragDrop::drop);
    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/x"))});
    // A web link alone is refused, and so is plain text alone.
    EXPECT_FALSE(dropOn(window.widget, {150, 150}, &web));
    QMimeData text;
    text.setText(QStringLiteral("texte"));
    EXPECT_FALSE(dropOn(window.widget, {150, 150}, &text));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

TEST(JvDragDrop, AcceptDragOffRefusesDrops) {
    Window window;
    EXPECT_TRUE(window.target.AcceptDrag());
    EXPECT_TRUE(window.widget.acceptDrops());
    // Turning AcceptDrag off after it was on is enough to refuse a drop of a local file.
    window.target.setAcceptDrag(false);
    QSignalSpy spy(&window.target, &TJvDragDrop::drop);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/CIS.txt"))});
    EXPECT_FALSE(dropOn(window.widget, {150, 150}, &data));
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}
