// Window helpers shared by the program's windows.
#pragma once

class QWidget;

// What becomes of a window once its close handler has run.
enum TCloseAction {
    caNone,     // the window stays open
    caHide,     // the window goes; for the main window, the program ends
    caFree,     // as caHide
    caMinimize, // the window is minimised
};

// Places the window, whole frame, in the middle of the primary screen:
// left = (screen width - window width) / 2, top likewise, each raised to
// the virtual desktop's left or top edge when it falls short of it. The
// size is not changed.
void CenterOnPrimaryScreen(QWidget* window);

// Completes a window just built from its definition:
// - passes the window's font on to its children again (under a style sheet
//   Qt passes a font on only to the children that exist when it is set, and
//   a definition sets the window's font before its children exist);
// - lays every control out by its own rectangle, so that an aligned control
//   fills exactly the room its parent gives it (styles otherwise keep a
//   margin of their own around some kinds of control).
void FinishWindowDefinition(QWidget* window);
