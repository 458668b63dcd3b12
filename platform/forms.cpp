#include "forms.h"
#include "x11.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMoveEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace {

// The outer size asked for while the window had no settled frame yet.
const char* const kAskedOuterSize = "cisAskedOuterSize";

// The least a window keeps inside its frame: a window of no pixel is never
// shown.
const QSize kLeastClientSize(1, 1);

#ifdef CIS_X11
// Tells a window of the program, by a FrameToldEvent, each time the window
// manager sets its frame extents. Qt keeps no account of them that a
// window could follow. It belongs to the application, and goes with it.
class TFrameExtentsWatch : public QObject, public QAbstractNativeEventFilter {
public:
    using QObject::QObject;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const std::optional<xcb_window_t> told =
            X11PropertyChanged(message, "_NET_FRAME_EXTENTS");
        if (!told)
            return false;
        // Posted: the window places itself once Qt has handled the event.
        if (QWidget* window = QWidget::find(WId(*told)); window && window->isWindow())
            QCoreApplication::postEvent(window, new QEvent(FrameToldEvent()));
        return false;
    }
};

// Starts the watch, once for the application.
void WatchFrameExtents() {
    static QPointer<TFrameExtentsWatch> watch;
    if (watch || !qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    watch = new TFrameExtentsWatch(qGuiApp);
    qGuiApp->installNativeEventFilter(watch);
}

// The frame extents that the X11 window manager has published for the
// window (_NET_FRAME_EXTENTS: left, right, top, bottom, in screen pixels);
// none until it has.
std::optional<QMargins> X11FrameExtents(const TX11Window& x11) {
    const auto extents =
        X11Property32(x11.connection, x11.window, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, 4);
    if (!extents || extents->size() != 4)
        return std::nullopt;
    // Values beyond int come out negative, and count as no frame.
    return QMargins(int(extents->at(0)), int(extents->at(2)), int(extents->at(1)),
                    int(extents->at(3)));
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
#ifdef CIS_X11
    if (const std::optional<TX11Window> x11 = X11Window(window)) {
        const std::optional<QMargins> extents = X11FrameExtents(*x11);
        if (!extents)
            return std::nullopt;
        return LogicalFrameMargins(*extents, handle->devicePixelRatio());
    }
#endif
    return handle->frameMargins();
}

QSize ScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

// Gives the window its own rectangle. On a scaled screen the base of the
// window manager's size steps is chosen first, so that the window manager
// takes the size as it is.
void SetClientGeometry(QWidget* window, const QRect& client) {
    const QSize base = ScaledSizeBase(client.size(), window->devicePixelRatioF());
    if (base.isValid()) {
        window->setBaseSize(base);
        // The window system's window takes the widget's base size only when
        // it changes.
        QWindow* handle = window->windowHandle();
        if (handle && handle->baseSize() != base)
            handle->setBaseSize(base);
    }
    if (window->geometry() != client)
        window->setGeometry(client);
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

QMargins LogicalFrameMargins(const QMargins& extents, qreal ratio) {
    if (!(ratio > 0) || ratio == 1 || extents.left() < 0 || extents.top() < 0 ||
        extents.right() < 0 || extents.bottom() < 0)
        return extents;
    // The first side alone, and the pair as a whole.
    const auto pair = [ratio](int first, int second) {
        const int whole = qRound((qreal(first) + second) / ratio);
        const int part = std::min(qRound(first / ratio), whole);
        return std::pair<int, int>(part, whole - part);
    };
    const auto [left, right] = pair(extents.left(), extents.right());
    const auto [top, bottom] = pair(extents.top(), extents.bottom());
    return QMargins(left, top, right, bottom);
}

QSize ScaledSizeBase(const QSize& client, qreal ratio) {
    // Qt's step, and its rounding of a size to screen pixels.
    const QSize step = QSize(1, 1) * ratio;
    if (step.width() <= 1 && step.height() <= 1)
        return QSize();
    const QSize onScreen = client * ratio;
    const auto base = [ratio](int size, int step) {
        if (step <= 1)
            return 0;
        // The rounded ratio drifts against the ratio itself, so that a few
        // base sizes in a row meet every remainder of the step.
        for (int base = 0; base < 16 * step; ++base) {
            if ((qRound(base * ratio) - size) % step == 0)
                return base;
        }
        return 0;
    };
    return QSize(base(onScreen.width(), step.width()), base(onScreen.height(), step.height()));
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
    SetClientGeometry(window, QRect(window->geometry().topLeft(),
                                    outer.shrunkBy(frame).expandedTo(kLeastClientSize)));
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
    // The size the window can take: the window system may report a size
    // that a window of fixed size had before it was given its own (a box
    // made at a first size and then fitted to its text), and the window
    // takes no size beyond its least and greatest.
    const QSize client =
        window->size().expandedTo(window->minimumSize()).boundedTo(window->maximumSize());
    const TWindowPlacement placement =
        CentredPlacement(outer, client, ReportedFrameMargins(window), screen->geometry(),
                         screen->virtualGeometry());
    SetClientGeometry(window, placement.client);
    if (placement.framed)
        window->setProperty(kAskedOuterSize, QVariant());
    return placement.framed;
}

bool FramesPublished(const QWidget* window) {
#ifdef CIS_X11
    if (const std::optional<TX11Window> x11 = X11Window(window))
        return X11ManagerSupports(*x11, "_NET_FRAME_EXTENTS");
#else
    Q_UNUSED(window);
#endif
    return true;
}

bool WindowMapped(const QWidget* window) {
#ifdef CIS_X11
    if (const std::optional<TX11Window> x11 = X11Window(window))
        return X11Mapped(*x11);
#endif
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle && handle->isExposed();
}

bool PlacementSettled(const TPlacementStep& step) {
    return step.framed || step.active || step.movedByOthers ||
           (step.mapped && !step.framesPublished);
}

bool FrameStillToCome(const TPlacementStep& step) {
    return step.active && step.mapped && !step.framed && step.framesPublished &&
           !step.movedByOthers;
}

QEvent::Type FrameToldEvent() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void TFirstPlacement::Begin(QWidget* window) {
    // The rectangle the window had before it showed is the program's too.
    m_asked = {window->geometry()};
    m_placing = true;
#ifdef CIS_X11
    WatchFrameExtents();
#endif
    place(window);
}

void TFirstPlacement::WindowEvent(QWidget* window, const QEvent* event) {
    if (m_inPlace || !window->isVisible())
        return;
    if (!m_placing) {
        if (m_frameToCome && event->type() == FrameToldEvent())
            place(window);
        return;
    }
    // A move or resize that the window system reports and the program did
    // not ask for, on the screen and with no frame known: someone else (a
    // person, a window manager that tells no frame) moved the window on the
    // screen, and it stays there. While the window manager frames the
    // window, the window is not on the screen yet, or (fluxbox) already on
    // it but with its frame still to be told, and passes through places of
    // the frame's making; once the frame is known, the window is placed
    // within it.
    bool unasked = false;
    if (event->spontaneous() && event->type() == QEvent::Move)
        unasked = !Asked(static_cast<const QMoveEvent*>(event)->pos());
    else if (event->spontaneous() && event->type() == QEvent::Resize)
        unasked = !Asked(static_cast<const QResizeEvent*>(event)->size());
    if (unasked && FrameMargins(window).isNull() && WindowMapped(window) &&
        !FramesPublished(window)) {
        TPlacementStep step;
        step.movedByOthers = true;
        m_placing = !PlacementSettled(step);
        return;
    }
    place(window);
}

bool TFirstPlacement::Asked(const QPoint& position) const {
    return std::any_of(m_asked.cbegin(), m_asked.cend(),
                       [&](const QRect& asked) { return asked.topLeft() == position; });
}

bool TFirstPlacement::Asked(const QSize& size) const {
    return std::any_of(m_asked.cbegin(), m_asked.cend(),
                       [&](const QRect& asked) { return asked.size() == size; });
}

void TFirstPlacement::place(QWidget* window) {
    m_inPlace = true;
    TPlacementStep step;
    step.mapped = WindowMapped(window);
    step.framed = CenterOnPrimaryScreen(window);
    if (!m_asked.contains(window->geometry()))
        m_asked.append(window->geometry());
    step.active = window->isActiveWindow();
    // Asked of the window system only when it decides.
    if (step.mapped && !step.framed)
        step.framesPublished = FramesPublished(window);
    m_inPlace = false;
    m_placing = !PlacementSettled(step);
    m_frameToCome = !m_placing && FrameStillToCome(step);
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
