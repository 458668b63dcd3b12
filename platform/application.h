// The application object: the event loop, the one place that shows the
// errors no handler caught, and the ways the program ends.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

class QAction;

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // Delivers the event; an error that leaves the receiver's handler is
    // shown in the error box and the loop goes on.
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs the event loop until Terminate; returns at once when Terminate
    // came before.
    int Run();
};

// Runs deliver(); an Exception or std::exception that leaves it is shown in
// the error box (ShowErrorBox), and false is returned in its place.
bool RunShowingErrors(const std::function<bool()>& deliver);
// The text the error box shows for an error: its message.
QString ErrorMessage(const std::exception& error);

// Makes the connections from the sender's signals to the receiver's handler
// (a slot without parameters, named without its parentheses) run the
// handler under RunShowingErrors; returns how many signals were connected
// to it. An error that leaves the handler is then shown in the error box at
// once and never unwinds through the code that emitted the signal: a
// button's click, a menu's action. That code lies in Qt's GUI libraries,
// which are built without exceptions, so an error passing through it would
// skip its clean-up. A handler called by code still raises its errors to its
// caller.
int GuardHandlerConnections(QObject* sender, QObject* receiver, const char* handler);

// Executes the action (TCustomAction.Execute): when it is enabled, the
// handlers connected to its triggered signal run, and an error that one of
// them raises reaches the caller; returns whether the action ran. Only for
// actions that are not checkable. QAction::trigger is not used for it: it
// lies in Qt's GUI library, which is built without exceptions, so an error
// passing through it would skip its clean-up.
bool ExecuteAction(QAction* action);

// Asks the application to end: the event loop stops once the current
// handler has returned. No window is closed and no close handler runs.
void ApplicationTerminate();
bool ApplicationTerminated();
// Forgets an earlier Terminate and session end (for tests).
void ResetApplicationTerminated();

// Keeps the desktop's request to end the program (the user logging off, the
// system shutting down) from closing the windows one by one: the program
// ends as after ApplicationTerminate, and no close handler runs. Installed
// on the application object by TApplication.
class TSessionEndGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True once the session's end was announced.
    static bool SessionEnding();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The fatal start-up error box: caption "Erreur d'application", the error's
// class, the program's module and the error's message.
QString FatalErrorText(const std::exception& error);
void ShowFatalError(const std::exception& error);
