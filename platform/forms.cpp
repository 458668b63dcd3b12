#include "forms.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#if defined(CIS_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#define CIS_X11_FRAME_EXTENTS 1
#endif

namespace {

// The outer size asked for while the window had no settled frame yet.
const char* const kAskedOuterSize = "cisAskedOuterSize";

// The least a window keeps inside its frame: a window of no pixel is never
// shown.
const QSize kLeastClientSize(1, 1);

#ifdef CIS_X11_FRAME_EXTENTS
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// The frame extents that the X11 window manager has published for the
// window (_NET_FRAME_EXTENTS: left, right, top, bottom); none until it has.
std::optional<QMargins> X11FrameExtents(xcb_connection_t* connection, xcb_window_t window) {
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        static const char name[] = "_NET_FRAME_EXTENTS";
        const XcbReply<xcb_intern_atom_reply_t> interned(
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name),
                                  nullptr),
            &std::free);
        if (!interned)
            return std::nullopt;
        atom = interned->atom;
    }
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom, XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4 * sizeof(std::uint32_t))
        return std::nullopt;
    const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // Values beyond int come out negative, and count as no frame.
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}
#endif

// The margins the window system reports for the window, none while it has
// no window on the screen. Under X11 they are the extents that the window
// manager publishes once it has framed the window, none before: Qt's own
// figure is taken, until then, from the windows around the window while the
// window manager builds the frame, and can be anything (a 1 x 1 frame gives
// negative margins; a frame already sized but with the window not yet in
// its place gives no left and top margins and the whole frame right and
// below).
std::optional<QMargins> ReportedFrameMargins(const QWidget* window) {
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle || !handle->handle())
        return std::nullopt;
#ifdef CIS_X11_FRAME_EXTENTS
    // Only the X11 platform itself: others (offscreen) may offer the
    // interface too, without a connection of their own.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (x11 && x11->connection())
            return X11FrameExtents(x11->connection(), xcb_window_t(handle->winId()));
    }
#endif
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
    window->resize(outer.shrunkBy(frame).expandedTo(kLeastClientSize));
    window->setProperty(kAskedOuterSize, frame.isNull() ? QVariant(outer) : QVariant());
}

TWindowPlacement CentredPlacement(const std::optional<QSize>& outer, const QSize& client,
                                  const std::optional<QMargins>& reported, const QRect& screen,
                                  const QRect& desktop) {
    const QMargins frame =
        reported ? SettledFrameMargins(*reported, screen.size()).value_or(QMargins()) : QMargins();
    const QSize own = (outer ? outer->expandedTo(QSize(0, 0)).shrunkBy(frame) : client)
                          .expandedTo(kLeastClientSize);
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
