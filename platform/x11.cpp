/*
 * Answers questions about X11 windows by asking the X server directly through xcb, for a widget's
 * window on the xcb platform. Each query sends a request and blocks on its reply, which an
 * XcbReply frees on every return path. Atoms are interned through one process-wide cache shared by
 * every function here. X11ManagerSupports chains the others: X11Root finds the root window,
 * X11Property32 reads the manager's check window and its supported list, and X11Atom turns the
 * hint's name into the atom it looks for. Everything is compiled only when CIS_X11 is defined.
 */
#include "x11.h"

#ifdef CIS_X11
#include <QGuiApplication>
#include <QHash>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <memory>

namespace {

// xcb hands back replies allocated with malloc; std::free as the deleter releases each reply
// however the function returns.
template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

// The window's map state on the X server; none when the window is gone.
std::optional<std::uint8_t> MapState(const TX11Window& x11) {
    // With a null error pointer, a failed request, such as one for a destroyed window, yields a
    // null reply, which is checked next.
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(
            x11.connection, xcb_get_window_attributes(x11.connection, x11.window), nullptr),
        &std::free);
    if (!attributes)
        return std::nullopt;
    return attributes->map_state;
}
} // namespace

std::optional<TX11Window> X11Window(const QWidget* widget) {
    const QWindow* handle = widget ? widget->windowHandle() : nullptr;
    if (!handle || !handle->handle())
        return std::nullopt;
    // Only the X11 platform itself: others (offscreen) may offer the
    // interface too, without a connection of their own.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    // The native interface gives the application's single xcb connection; a null interface or
    // connection means there is no X11 window to report.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return std::nullopt;
    return TX11Window{x11->connection(), xcb_window_t(handle->winId())};
}

xcb_atom_t X11Atom(xcb_connection_t* connection, const QByteArray& name) {
    // The cache is keyed by name alone and outlives every call, so the first answer for a name
    // serves every later call whatever connection is passed.
    static QHash<QByteArray, xcb_atom_t> atoms;
    const auto known = atoms.constFind(name);
    if (known != atoms.constEnd())
        return *known;
    // The second argument 0 (only_if_exists false) lets the server create the atom. A failed reply
    // is not cached, so the next call for that name asks the server again.
    const XcbReply<xcb_intern_atom_reply_t> interned(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
            nullptr),
        &std::free);
    if (!interned)
        return XCB_ATOM_NONE;
    atoms.insert(name, interned->atom);
    return interned->atom;
}

std::optional<QList<std::uint32_t>> X11Property32(xcb_connection_t* connection,
                                                  xcb_window_t window, const char* name,
                                                  xcb_atom_t type, std::uint32_t most) {
    const xcb_atom_t atom = X11Atom(connection, name);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    // The offset 0 and length `most` are in 32-bit units, so at most `most` values come back; the
    // final 0 leaves the property in place.
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, atom, type, 0, most), nullptr),
        &std::free);
    // When the property is missing or of another type, the server answers with a different type
    // and no values. The format must be 32 for the bytes to be read as uint32 values.
    if (!reply || reply->type != type || reply->format != 32)
        return std::nullopt;
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 8 bytes give 2 values.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(std::uint32_t));
    return QList<std::uint32_t>(values, values + count);
}

std::optional<xcb_window_t> X11Root(const TX11Window& x11) {
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x11.connection, xcb_get_geometry(x11.connection, x11.window),
                               nullptr),
        &std::free);
    if (!geometry)
        return std::nullopt;
    return geometry->root;
}

bool X11Mapped(const TX11Window& x11) {
    const std::optional<std::uint8_t> state = MapState(x11);
    // Both the unviewable and the viewable states count as mapped; a window that is gone gives
    // false.
    return state && *state != XCB_MAP_STATE_UNMAPPED;
}

bool X11Viewable(const TX11Window& x11) {
    // An empty optional never equals the viewable state, so a window that is gone is not viewable.
    return MapState(x11) == std::optional<std::uint8_t>(XCB_MAP_STATE_VIEWABLE);
}

std::optional<xcb_window_t> X11PropertyChanged(const void* event, const char* name) {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    // The high bit of response_type marks events sent by another client; masking it lets those
    // count as property notifications too.
    if (!generic || (generic->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return std::nullopt;
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                              : nullptr;
    if (!x11 || !x11->connection())
        return std::nullopt;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(event);
    // Comparing against X11Atom may intern the name on this first call.
    if (notify->atom != X11Atom(x11->connection(), name))
        return std::nullopt;
    return notify->window;
}

bool X11ManagerSupports(const TX11Window& x11, const char* hint) {
    const std::optional<xcb_window_t> root = X11Root(x11);
    if (!root)
        return false;
    // The root's check window must name itself through the same property. The two optional lists
    // compare equal only when both exist and hold the same window. A manager that has ended leaves
    // an id whose read fails, so the check gives false.
    const auto check =
        X11Property32(x11.connection, *root, "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW, 1);
    if (!check || check->size() != 1 ||
        X11Property32(x11.connection, check->at(0), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW,
                      1) != check)
        return false;
    // Up to 65536 atoms are read from the root's supported list.
    const auto supported =
        X11Property32(x11.connection, *root, "_NET_SUPPORTED", XCB_ATOM_ATOM, 65536);
    const xcb_atom_t wanted = X11Atom(x11.connection, hint);
    return supported && wanted != XCB_ATOM_NONE && supported->contains(wanted);
}

#endif
