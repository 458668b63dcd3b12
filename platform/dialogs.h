// Message boxes: the typed dialog with its own buttons, the error box that
// shows uncaught errors, and the application's default title.
//
// Every box goes through ShowDialog, so a test can answer boxes without a
// person (SetDialogHook) and see exactly what would have been shown. It also
// decides, in this one place, which window a box belongs to.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
};

struct TDialogButton {
    QString caption; // "&" marks the access key
    TModalResult result;
};

struct TDialogRequest {
    TMsgDlgType type = TMsgDlgType::mtCustom; // mtCustom: no icon
    QString caption;                          // window title
    QString text;
    QList<TDialogButton> buttons;
    int defaultIndex = 0;                  // index into buttons
    TModalResult escapeResult = mrCancel; // what Esc or the close box answers
    // The window the box belongs to (see DialogOwner): set by ShowDialog,
    // whatever the caller put there. Null: none.
    QWidget* owner = nullptr;
};

// Answers a box instead of a person; the box is then never shown.
using TDialogHook = std::function<TModalResult(const TDialogRequest&)>;

// Installs (or, with an empty hook, removes) the hook; returns the old one.
TDialogHook SetDialogHook(TDialogHook hook);

// The application's main window: the program's one main window, which owns
// the taskbar entry and whose close ends the program. The main window
// registers itself when it is made; it is forgotten when it is destroyed.
// Boxes shown while no window of the program is active belong to it.
void SetApplicationMainForm(QWidget* form);
QWidget* ApplicationMainForm();

// The window that a box shown now belongs to: the program's active window,
// or else the application's main window while it is
// on the screen and not minimised; none when neither is. A splash window, which takes no
// input and is soon gone, owns no box. The window system keeps a box above
// its owner and, when the box closes, gives the keyboard back to the owner
// instead of to whichever program had it before.
QWidget* DialogOwner();

// Shows the box modally, owned by DialogOwner() and centred on the screen
// (not over its owner), and returns the answer: the result of the button
// pressed, or escapeResult when the box was closed by Esc or its close box.
// Answered by the person, the box gives the keyboard back to its owner
// (ActivateForUser), whichever program had it before.
TModalResult ShowDialog(const TDialogRequest& request);

// The default title made from an executable's path: its file name up to the
// first ".", every character after the first in lower case.
// windowsRules: "\" and "/" both end a folder part (else only "/").
QString ApplicationTitleFor(const QString& exePath, bool windowsRules);
// The running program's default title.
QString ApplicationTitle();

// The error box's text: the message, with "." appended when the code of its
// last character is above that of ".".
QString ErrorBoxText(const QString& message);
// The error box: that text, the application title, OK, the error icon.
void ShowErrorBox(const QString& message);
