#include "activation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#if defined(CIS_HAVE_XCB) && QT_CONFIG(xcb)
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
#define CIS_X11_ACTIVATION 1
#endif

namespace {

quint64 lastInputTime = 0;

// Notes the window system's time of each key and button press that the
// window system delivers to the program (not those that code sends).
class TUserInputWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            if (event->spontaneous())
                lastInputTime = static_cast<const QInputEvent*>(event)->timestamp();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

#ifdef CIS_X11_ACTIVATION
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a window's property of the given type, at most
// `limit` of them; empty when the window has none.
std::vector<std::uint32_t> PropertyValues(xcb_connection_t* connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type,
                                          std::uint32_t limit) {
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, limit), nullptr),
        &std::free);
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
}

// Whether a window manager runs on the screen of `root` and takes the
// request `what` (among its _NET_SUPPORTED atoms). A manager that has ended
// may leave its properties on the root window: the window it named as its
// own must still name itself.
bool ManagerTakes(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t what) {
    static const xcb_atom_t check = InternAtom(connection, "_NET_SUPPORTING_WM_CHECK");
    static const xcb_atom_t supported = InternAtom(connection, "_NET_SUPPORTED");
    const std::vector<std::uint32_t> named =
        PropertyValues(connection, root, check, XCB_ATOM_WINDOW, 1);
    if (named.size() != 1 ||
        PropertyValues(connection, named[0], check, XCB_ATOM_WINDOW, 1) != named)
        return false;
    const std::vector<std::uint32_t> atoms =
        PropertyValues(connection, root, supported, XCB_ATOM_ATOM, 4096);
    return std::find(atoms.begin(), atoms.end(), what) != atoms.end();
}

// Asks the window manager to activate the window, as an application's
// request made for the person's input at `time`; false when no manager
// takes such requests.
bool RequestActivationFromManager(xcb_connection_t* connection, xcb_window_t window,
                                  std::uint32_t time, xcb_window_t current) {
    static const xcb_atom_t activeWindow = InternAtom(connection, "_NET_ACTIVE_WINDOW");
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    if (activeWindow == XCB_ATOM_NONE || !geometry ||
        !ManagerTakes(connection, geometry->root, activeWindow))
        return false;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = activeWindow;
    request.data.data32[0] = 1; // from an application
    request.data.data32[1] = time;
    request.data.data32[2] = current;
    xcb_send_event(connection, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    return true;
}
#endif

} // namespace

void WatchUserInput() {
    static QPointer<TUserInputWatch> watch;
    if (watch || !QCoreApplication::instance())
        return;
    watch = new TUserInputWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

quint64 LastUserInputTime() {
    return lastInputTime;
}

void ActivateForUser(QWidget* widget) {
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !window->isVisible() || window->isMinimized())
        return;
#ifdef CIS_X11_ACTIVATION
    // Only the X11 platform itself: others (offscreen) may offer the
    // interface too, without a connection of their own.
    const QWindow* handle = window->windowHandle();
    if (handle && handle->handle() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        // The program's window that has the keyboard now, if any.
        const QWindow* current = QGuiApplication::focusWindow();
        if (x11 && x11->connection() &&
            RequestActivationFromManager(x11->connection(), xcb_window_t(handle->winId()),
                                         std::uint32_t(LastUserInputTime()),
                                         current && current != handle
                                             ? xcb_window_t(current->winId())
                                             : xcb_window_t(XCB_WINDOW_NONE)))
            return;
    }
#endif
    window->activateWindow();
}
