// Start-up, once the application object exists: the splash window, the
// visual style, the main window.
#pragma once

#include <QString>
#include <functional>

class TForm_CIS;

// The style applied at start-up.
inline const QString StartUpStyleName = QStringLiteral("Amethyst Kamri");

// Shows the splash window and paints it, applies the style (an error box
// when it is missing), creates the main window and runs its creation
// handler (an error there is shown and start-up goes on), then hides and
// destroys the splash window. Returns the main window, not yet shown; it is
// also in Form_CIS. createMainWindow, when given, builds the main window in
// place of a plain TForm_CIS. Any other error leaves StartUp.
TForm_CIS* StartUp(const std::function<TForm_CIS*()>& createMainWindow = {});
