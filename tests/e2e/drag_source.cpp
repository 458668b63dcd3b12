// A program of the end-to-end tests that another program's window stands
// for: pressed with the mouse, it drags the file named on its command line
// as a file manager does (the file's URL as text/uri-list, and as text); a
// key typed into it is written to its output, so that a test can tell where
// typing went.
//
//   cis_drag_source FILE LEFT TOP
//
// The window, captioned "Source du glisser", shows at LEFT, TOP.
#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class DragSource : public QWidget {
public:
    explicit DragSource(const QString& file) : m_file(file) {
        setWindowTitle(QStringLiteral("Source du glisser"));
        setFocusPolicy(Qt::StrongFocus);
        resize(240, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        const QUrl url = QUrl::fromLocalFile(m_file);
        data->setUrls({url});
        data->setText(url.toString());
        // On the heap, as Qt wants it: the target asks for the data after
        // exec has returned, and Qt deletes the drag once it is done.
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("drag ended: %s\n", action == Qt::IgnoreAction ? "refused" : "taken");
        std::fflush(stdout);
    }
    void keyPressEvent(QKeyEvent* event) override {
        std::printf("key: %s\n", qPrintable(QKeySequence(event->key()).toString()));
        std::fflush(stdout);
    }

private:
    QString m_file;
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: cis_drag_source FILE LEFT TOP\n");
        return 2;
    }
    DragSource window(QString::fromLocal8Bit(argv[1]));
    window.move(QString::fromLocal8Bit(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]).toInt());
    window.show();
    return application.exec();
}
