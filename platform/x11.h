// The X11 window system, asked directly where Qt gives no answer of its own:
// the window manager's frame, its supported hints, a request for activation.
// Only on the X11 platform itself, in a build that has xcb (CIS_X11).
#pragma once

#include <QtGui/qtguiglobal.h>

#if defined(CIS_HAVE_XCB) && QT_CONFIG(xcb)
#define CIS_X11 1

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>
#include <xcb/xcb.h>

class QWidget;

// The X11 window of a window on the screen, and its connection.
struct TX11Window {
    xcb_connection_t* connection;
    xcb_window_t window;
};

// The widget's window on the X11 screen; none on another platform
// (offscreen among them) or before the window exists.
std::optional<TX11Window> X11Window(const QWidget* widget);

// The atom of that name, interned once a connection.
xcb_atom_t X11Atom(xcb_connection_t* connection, const QByteArray& name);

// The 32-bit values of a window's property of the given type, at most
// `most` of them; none when the window has no such property.
std::optional<QList<std::uint32_t>> X11Property32(xcb_connection_t* connection,
                                                  xcb_window_t window, const char* name,
                                                  xcb_atom_t type, std::uint32_t most);

// The root window of the window's screen; none when the window is gone.
std::optional<xcb_window_t> X11Root(const TX11Window& x11);

// Whether the window is mapped on the X server (shown, or mapped within a
// frame that is not shown yet).
bool X11Mapped(const TX11Window& x11);

// Whether the window is viewable: mapped, and so are all its ancestors.
bool X11Viewable(const TX11Window& x11);

// The window whose property of that name the X event (an
// xcb_generic_event_t of the application's connection) sets, changes or
// deletes; none for any other event.
std::optional<xcb_window_t> X11PropertyChanged(const void* event, const char* name);

// Whether a window manager runs on the window's screen that lists the hint
// among those it supports (_NET_SUPPORTED). A window manager that keeps to
// these hints names a window of its own on the root window, which names
// itself too (left behind by a manager that has ended, it is gone).
bool X11ManagerSupports(const TX11Window& x11, const char* hint);

#endif
