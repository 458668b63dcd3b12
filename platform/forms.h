// Window helpers shared by the program's windows.
#pragma once

#include <QEvent>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <optional>

class QPushButton;
class QWidget;

// What becomes of a window once its close handler has run.
enum TCloseAction {
    caNone,     // the window stays open
    caHide,     // the window goes; for the main window, the program ends
    caFree,     // as caHide
    caMinimize, // the window is minimised
};

// ---- a window's frame ----
//
// A window's outer rectangle is its own (client) rectangle and the frame the
// window manager puts around it. Under X11 the window is framed only once it
// is on the screen, and the frame is known once the window manager has
// published its extents; until then the window counts as having no frame.
// Only a frame that the window manager has settled is used.

// The reported margins when they can be a window manager's frame: none
// negative, and together small beside the screen; none otherwise.
std::optional<QMargins> SettledFrameMargins(const QMargins& reported, const QSize& screen);

// A frame that the window manager gives in screen pixels, in the window's
// own pixels: divided by the window's device pixel ratio. Each pair of
// opposite sides is rounded as a whole (then the left or top side alone),
// so that the window's own size and the frame together come as near as can
// be to the outer size on the screen. Negative extents are left as they
// are (no frame).
QMargins LogicalFrameMargins(const QMargins& extents, qreal ratio);

// The window's settled frame margins; no margins while it has none (not yet
// on the screen, not framed yet, or frameless).
QMargins FrameMargins(const QWidget* window);

// The window's outer rectangle: its own rectangle and its settled frame.
QRect OuterGeometry(const QWidget* window);

// Moves the window so that its outer rectangle starts at `topLeft`.
void SetOuterPosition(QWidget* window, const QPoint& topLeft);

// Gives the window that outer size. While the window has no settled frame
// yet, it takes the size as its own for the moment and keeps it as the outer
// size asked for, which CenterOnPrimaryScreen applies once the frame is
// known. Whatever the size asked for, the window keeps at least 1 x 1 pixel
// inside its frame, so that it shows.
void SetOuterSize(QWidget* window, const QSize& size);

// On a scaled screen Qt asks the window manager to size the window in steps
// of the rounded device pixel ratio (2 screen pixels at 1.5, 1.75 and 2),
// counted from a base size; a window manager that keeps to the steps takes
// a size between two steps down to the step below, which is another size in
// the window's own pixels. The base size (in the window's own pixels, none
// below 0) from which the steps meet the window's own size `client` on the
// screen; QSize() when Qt asks for no steps (a ratio below 1.5).
QSize ScaledSizeBase(const QSize& client, qreal ratio);

// ---- centring ----

// Where a window goes when it is centred on the screen.
struct TWindowPlacement {
    QRect frame;  // its outer rectangle
    QRect client; // its own rectangle, frame excluded
    bool framed;  // the frame was the window manager's, settled and not empty
};

// The one decision on a centred window's size and place. `outer`: the outer
// size asked for, or none to keep the window's own size `client`; `reported`:
// the frame margins the window system reports (in the window's own pixels),
// none while the window is not on the screen. Only settled margins count
// (SettledFrameMargins); others count as no frame. The window keeps at least
// 1 x 1 pixel inside the frame, whatever the size asked for: a window
// without a pixel of its own is never shown. The frame is centred on
// `screen`: left = (screen width - outer width) / 2, top likewise, each
// raised to the left or top edge of `desktop` (all screens together) when it
// falls short of it.
TWindowPlacement CentredPlacement(const std::optional<QSize>& outer, const QSize& client,
                                  const std::optional<QMargins>& reported, const QRect& screen,
                                  const QRect& desktop);

// Places the window, whole frame, in the middle of the primary screen, at
// the outer size asked for with SetOuterSize (or at its own size, kept
// within its least and greatest size), as
// CentredPlacement decides. Returns whether the placement is final: the
// window manager's frame was known. Called again once the window is framed,
// it puts the size and place right.
bool CenterOnPrimaryScreen(QWidget* window);

// ---- the first placement of a main window or a box ----
//
// Under X11 a window is framed once it is on the screen (mapped), and the
// window manager tells the frame (_NET_FRAME_EXTENTS) only if it publishes
// frame extents at all. So a main window (or a box) is centred at its first
// showing and again on its next events, until its place is settled
// (PlacementSettled).

// Whether the window system tells a window's frame once the window is
// framed: under X11, whether a window manager runs that lists
// _NET_FRAME_EXTENTS among the hints it supports (no window manager, or one
// like twm, tells nothing); elsewhere the platform knows its frames itself.
bool FramesPublished(const QWidget* window);

// Whether the window is on the screen (mapped, under X11).
bool WindowMapped(const QWidget* window);

// What is known after the window has been placed once more.
struct TPlacementStep {
    bool framed = false;         // placed with the window manager's settled frame
    bool active = false;         // the window is the active window
    bool mapped = false;         // the window was on the screen when placed
    bool framesPublished = true; // the window manager tells the frame (FramesPublished)
    // a move or resize came that the program did not make, while on the
    // screen with no frame known, and no frame will be told
    bool movedByOthers = false;
};

// Whether the first placement is over: the window was placed with its frame;
// or it is active (a window manager frames a window before it makes it
// active); or it was placed while on the screen and no frame will be told;
// or someone else moved or resized it (a person, a window manager that tells
// no frame), whose place it keeps. A window manager that tells frames moves
// the window as it frames it, sometimes already on the screen (fluxbox):
// such a move is no one else's.
bool PlacementSettled(const TPlacementStep& step);

// Whether a window whose place is settled has its frame still to come: it
// was settled as the active window, on the screen and not framed, under a
// window manager that tells frames. Some managers (fluxbox, on a busy
// machine) make a window active before they tell its frame; each frame told
// then places the window again, until one is known.
bool FrameStillToCome(const TPlacementStep& step);

// The event that a window gets when the window manager tells its frame, or
// tells another one (under X11: sets its _NET_FRAME_EXTENTS); sent to the
// program's windows once a first placement has begun.
QEvent::Type FrameToldEvent();

// Drives a window's first placement: Begin at its first showing, and
// WindowEvent for each of its events afterwards.
class TFirstPlacement {
public:
    // Centres the window and goes on placing it until its place is settled.
    void Begin(QWidget* window);
    // An event that the window has handled: places the window again while
    // its place is not settled, or ends the placement. Once settled with
    // its frame still to come (FrameStillToCome), only a frame told
    // (FrameToldEvent) places it again.
    void WindowEvent(QWidget* window, const QEvent* event);
    bool Placing() const { return m_placing; }
    // Whether a move to `position`, or a resize to `size`, is one the
    // program made itself during the placement.
    bool Asked(const QPoint& position) const;
    bool Asked(const QSize& size) const;

private:
    void place(QWidget* window);
    bool m_placing = false;
    bool m_frameToCome = false; // settled, but the frame is still to be told
    bool m_inPlace = false; // placing now: the events that causes are the program's
    QList<QRect> m_asked;   // every own rectangle the placement gave the window
};

// Completes a window just built from its definition:
// - passes the window's font on to its children again (under a style sheet
//   Qt passes a font on only to the children that exist when it is set, and
//   a definition sets the window's font before its children exist);
// - lays every control out by its own rectangle, so that an aligned control
//   fills exactly the room its parent gives it (styles otherwise keep a
//   margin of their own around some kinds of control).
void FinishWindowDefinition(QWidget* window);

// ---- the form ----

// A program window (menu bar, controls, status bar) with the keyboard rules
// of its kind:
// - one of its buttons may be the default button, for as long as the window
//   lives: Enter or the keypad's Enter, without Shift, Ctrl or Alt, in a
//   control that leaves Enter to its window (a line edit, a list), clicks
//   it;
// - while a button of the window has the focus, Enter clicks that button
//   instead;
// - the button that Enter would click shows as the default one: the focused
//   button, or the default button while no button has the focus.
// The window keeps which button is the default and does the clicking
// itself; a button's own default mark only shows it.
// It adds no signal, slot or property, and has no meta-object of its own.
class TForm : public QMainWindow {
public:
    explicit TForm(QWidget* parent = nullptr);

    // The button that Enter clicks from a control that leaves Enter to the
    // window; none when the window has no default button.
    QPushButton* DefaultButton() const;
    void SetDefaultButton(QPushButton* button);

    // Whether the keys are the menu's: a drop-down is open, or the menu bar
    // holds the keyboard (highlighted after Alt, or after its drop-down was
    // closed with Esc). Otherwise a control of the window has them.
    bool MenuHasKeyboard() const;

protected:
    // Takes the buttons that the window's definition has made: the one it
    // marks as the default becomes the window's default button, and Enter
    // on any of them follows the window's rules. Called once the definition
    // is loaded.
    void AdoptDefinedButtons();

    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TButtonEnterFilter;
    QList<QPushButton*> ownButtons() const;
    bool clickForEnter(const QKeyEvent* event);
    void showDefault(QWidget* focused);

    QPointer<QPushButton> m_defaultButton;
    QObject* m_buttonFilter = nullptr;
};
