#include "forms.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// The outer size asked for while the window had no settled frame yet.
const char* const kAskedOuterSize = "cisAskedOuterSize";

// The margins the window system reports for the window, none while it has
// no window on the screen.
std::optional<QMargins> ReportedFrameMargins(const QWidget* window) {
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || !handle->handle())
        return std::nullopt;
    return handle->frameMargins();
}

QSize ScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

} // namespace

std::optional<QMargins> SettledFrameMargins(const QMargins& reported, const QSize& screen) {
    if (reported.left() < 0 || reported.top() < 0 || reported.right() < 0 || reported.bottom() < 0)
        return std::nullopt;
    // A frame takes a few pixels; one that takes a quarter of the screen is
    // no window manager's frame.
    if (qint64(reported.left() + reported.right()) * 4 > screen.width() ||
        qint64(reported.top() + reported.bottom()) * 4 > screen.height())
        return std::nullopt;
    return reported;
}

QMargins FrameMargins(const QWidget* window) {
    const std::optional<QMargins> reported = ReportedFrameMargins(window);
    if (!reported)
        return QMargins();
    return SettledFrameMargins(*reported, ScreenSize()).value_or(QMargins());
}

bool HasSettledFrame(const QWidget* window) {
    const std::optional<QMargins> reported = ReportedFrameMargins(window);
    return reported && SettledFrameMargins(*reported, ScreenSize());
}

QRect OuterGeometry(const QWidget* window) {
    return window->geometry().marginsAdded(FrameMargins(window));
}

void SetOuterPosition(QWidget* window, const QPoint& topLeft) {
    const QMargins frame = FrameMargins(window);
    window->setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), window->size()));
}

void SetOuterSize(QWidget* window, const QSize& size) {
    const QMargins frame = FrameMargins(window);
    const QSize outer = size.expandedTo(QSize(0, 0));
    window->resize(outer.shrunkBy(frame).expandedTo(QSize(0, 0)));
    window->setProperty(kAskedOuterSize, frame.isNull() ? QVariant(outer) : QVariant());
}

TWindowPlacement CentredPlacement(const std::optional<QSize>& outer, const QSize& client,
                                  const std::optional<QMargins>& reported, const QRect& screen,
                                  const QRect& desktop) {
    const QMargins frame =
        reported ? SettledFrameMargins(*reported, screen.size()).value_or(QMargins()) : QMargins();
    const QSize own =
        outer ? outer->expandedTo(QSize(0, 0)).shrunkBy(frame).expandedTo(QSize(0, 0)) : client;
    const QSize whole = own.grownBy(frame);
    const int left = std::max(screen.left() + (screen.width() - whole.width()) / 2, desktop.left());
    const int top = std::max(screen.top() + (screen.height() - whole.height()) / 2, desktop.top());
    TWindowPlacement placement;
    placement.frame = QRect(QPoint(left, top), whole);
    placement.client = QRect(QPoint(left + frame.left(), top + frame.top()), own);
    placement.framed = !frame.isNull();
    return placement;
}

bool CenterOnPrimaryScreen(QWidget* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!window || !screen)
        return false;
    const QVariant asked = window->property(kAskedOuterSize);
    const std::optional<QSize> outer =
        asked.isValid() ? std::optional<QSize>(asked.toSize()) : std::nullopt;
    const TWindowPlacement placement =
        CentredPlacement(outer, window->size(), ReportedFrameMargins(window), screen->geometry(),
                         screen->virtualGeometry());
    if (window->geometry() != placement.client)
        window->setGeometry(placement.client);
    if (placement.framed)
        window->setProperty(kAskedOuterSize, QVariant());
    return placement.framed;
}

void FinishWindowDefinition(QWidget* window) {
    if (!window)
        return;
    const QFont defined = window->font();
    window->setFont(QFont());
    window->setFont(defined);
    for (QWidget* control : window->findChildren<QWidget*>())
        control->setAttribute(Qt::WA_LayoutUsesWidgetRect);
}
