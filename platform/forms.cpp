#include "forms.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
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

// ---- the form ----

// Enter pressed on a button of the form goes to the form's rules, never to
// the button's own handling (which clicks on Enter whatever the modifiers).
class TButtonEnterFilter : public QObject {
public:
    explicit TButtonEnterFilter(TForm* form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        m_form->clickForEnter(key);
        return true;
    }

private:
    TForm* m_form;
};

TForm::TForm(QWidget* parent) : QMainWindow(parent) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this)
            showDefault(now);
    });
}

QPushButton* TForm::DefaultButton() const {
    return m_defaultButton;
}

void TForm::SetDefaultButton(QPushButton* button) {
    m_defaultButton = button && button->window() == this ? button : nullptr;
    showDefault(focusWidget());
}

// The window's own buttons; those of the boxes it owns are the boxes'.
QList<QPushButton*> TForm::ownButtons() const {
    QList<QPushButton*> buttons = findChildren<QPushButton*>();
    buttons.removeIf([this](const QPushButton* button) { return button->window() != this; });
    return buttons;
}

void TForm::AdoptDefinedButtons() {
    if (!m_buttonFilter)
        m_buttonFilter = new TButtonEnterFilter(this);
    QPushButton* defined = nullptr;
    for (QPushButton* button : ownButtons()) {
        if (!defined && button->isDefault())
            defined = button;
        button->setAutoDefault(false);
        button->installEventFilter(m_buttonFilter);
    }
    SetDefaultButton(defined);
}

void TForm::showDefault(QWidget* focused) {
    auto* focusedButton = qobject_cast<QPushButton*>(focused);
    for (QPushButton* button : ownButtons())
        button->setDefault(focusedButton ? button == focusedButton : button == m_defaultButton);
}

bool TForm::MenuHasKeyboard() const {
    if (QApplication::activePopupWidget())
        return true;
    const QWidget* focused = QApplication::focusWidget();
    return focused && focused->window() == this && qobject_cast<const QMenuBar*>(focused);
}

// Enter without Shift, Ctrl or Alt clicks the focused button, or the default
// button when no button has the focus; returns whether a button was
// clicked. An error that leaves the click's handler is shown by the
// handler's guarded connection.
bool TForm::clickForEnter(const QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QPushButton* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (!button || button->window() != this)
        button = m_defaultButton;
    if (!button || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

// Enter reaches the window when the focused control leaves it to its
// window, as line edits and lists do.
void TForm::keyPressEvent(QKeyEvent* event) {
    if (clickForEnter(event)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
