// Making a window of the program the active one on the person's behalf.
//
// A window manager may hold back a program's request for the keyboard when
// nothing shows that the person asked for it: under X11 a request says when
// the person last pressed a key or a button in the program, and a manager
// that prevents focus stealing grants it only with that time. The program
// therefore notes the time of the person's last key or click.
#pragma once

#include <QtGlobal>

class QWidget;

// Starts noting the time of the person's key and mouse button presses in the
// program's windows. Once is enough; later calls do nothing. Needs the
// application object.
void WatchUserInput();

// The window system's time of the person's last key or mouse button press
// in the program, noted since WatchUserInput; 0 when there was none.
quint64 LastUserInputTime();

// Asks for the window to become the active window, with the keyboard, as the
// answer to the person's last key or click in the program. Under an X11
// window manager that takes such requests (_NET_ACTIVE_WINDOW) the request
// goes to the manager as an application's, with the time of that key or
// click; elsewhere (no window manager, other window systems) the window is
// activated as Qt does it. Nothing happens for a window that is not shown
// or is minimised.
void ActivateForUser(QWidget* window);

// Gives the keyboard straight to the window, from another window of the
// program that has it now and is about to go (a box being answered). Under
// X11 the input focus moves at once, as a program may move it between its
// own windows while it has it; the window manager's own change of the
// active window may come a moment later, and the keys the person types
// meanwhile would otherwise be lost. Nothing happens elsewhere (no X11, a
// window that is not shown or is minimised).
void HandKeyboardTo(QWidget* window);
