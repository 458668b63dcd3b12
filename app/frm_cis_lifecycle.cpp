// The main window's lifecycle and settings: creation, first showing, close,
// quit, and the two actions that read and write the settings.
#include "frm_cis.h"

void TForm_CIS::FormCreate() {}

void TForm_CIS::FormShow() {}

void TForm_CIS::FormClose(TCloseAction& Action) {
    (void)Action;
}

void TForm_CIS::INI_GETExecute() {}

void TForm_CIS::INI_SAVEExecute() {}

void TForm_CIS::btn_closeClick() {}

void TForm_CIS::Quitter1Click() {}
