#include "activation.h"
#include "x11.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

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

#ifdef CIS_X11
// Asks the window manager to activate the window, as an application's
// request made for the person's input at `time`; false when no manager
// takes such requests.
bool RequestActivationFromManager(const TX11Window& x11, std::uint32_t time,
                                  xcb_window_t current) {
    const xcb_atom_t activeWindow = X11Atom(x11.connection, "_NET_ACTIVE_WINDOW");
    const std::optional<xcb_window_t> root = X11Root(x11);
    if (activeWindow == XCB_ATOM_NONE || !root ||
        !X11ManagerSupports(x11, "_NET_ACTIVE_WINDOW"))
        return false;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = x11.window;
    request.type = activeWindow;
    request.data.data32[0] = 1; // from an application
    request.data.data32[1] = time;
    request.data.data32[2] = current;
    xcb_send_event(x11.connection, 0, *root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(x11.connection);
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
#ifdef CIS_X11
    if (const std::optional<TX11Window> x11 = X11Window(window)) {
        // The program's window that has the keyboard now, if any.
        const QWindow* current = QGuiApplication::focusWindow();
        const xcb_window_t currentWindow = current && current != window->windowHandle()
                                               ? xcb_window_t(current->winId())
                                               : xcb_window_t(XCB_WINDOW_NONE);
        if (RequestActivationFromManager(*x11, std::uint32_t(LastUserInputTime()), currentWindow))
            return;
    }
#endif
    window->activateWindow();
}

void HandKeyboardTo(QWidget* widget) {
#ifdef CIS_X11
    QWidget* window = widget ? widget->window() : nullptr;
    if (!window || !window->isVisible() || window->isMinimized())
        return;
    const std::optional<TX11Window> x11 = X11Window(window);
    // The X server refuses the focus to a window that is not viewable.
    if (!x11 || !X11Viewable(*x11))
        return;
    // With the time of the key or click that answered the box: the server
    // keeps a later change of the focus, by the window manager among others.
    xcb_set_input_focus(x11->connection, XCB_INPUT_FOCUS_PARENT, x11->window,
                        xcb_timestamp_t(LastUserInputTime()));
    xcb_flush(x11->connection);
#else
    Q_UNUSED(widget);
#endif
}
