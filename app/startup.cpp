#include "startup.h"

#include "frm_SplashScreen.h"
#include "frm_cis.h"
#include "stylemanager.h"

TForm_CIS* StartUp(const std::function<TForm_CIS*()>& createMainWindow) {
    // The splash window: created, shown centred, brought to the front and
    // painted before anything long begins.
    SplashScreen = new TSplashScreen();
    SplashScreen->show();
    SplashScreen->raise();
    SplashScreen->PaintNow();

    // The main window owns the taskbar entry: Qt's own way, nothing to set.

    // The style; windows created from now on have it. Missing, it is
    // reported and the system's look stays.
    TStyleManager::TrySetStyle(StartUpStyleName, true);

    // The main window, hidden, then its creation handler (the long part:
    // the base is loaded there) while the splash window stays up.
    Form_CIS = createMainWindow ? createMainWindow() : new TForm_CIS();
    Form_CIS->DoCreate();

    SplashScreen->hide();
    delete SplashScreen;
    SplashScreen = nullptr;
    return Form_CIS;
}
