// The program's entry: start-up, then the event loop until the application
// is asked to end.
#include "application.h"
#include "frm_cis.h"
#include "resources.h"
#include "startup.h"
#include "sysutils.h"

static int ProgramMain(int argc, char** argv) {
    TApplication application(argc, argv);
    // The program's icon, on every window and in the taskbar.
    QApplication::setWindowIcon(ProgramIcon());
    try {
        StartUp();
    } catch (const std::exception& error) {
        ShowFatalError(error);
        return 1;
    } catch (...) {
        ShowFatalError(Exception(QStringLiteral("Erreur inconnue")));
        return 1;
    }
    // The loop shows the main window and runs until the application ends.
    Form_CIS->show();
    application.Run();
    // The main window goes with the application object; no handler runs.
    delete Form_CIS;
    return 0;
}

int main(int argc, char** argv) {
    return ProgramMain(argc, argv);
}
