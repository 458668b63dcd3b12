// The main window's lifecycle and settings: creation, first showing, close,
// quit, and the two actions that read and write the settings.
#include "frm_cis.h"

#include "application.h"
#include "jvdragdrop.h"
#include "kv32_ini.h"
#include "sysutils.h"

namespace {
// The settings entry that holds the path of the CIS file in use.
const QString kCisSection = QStringLiteral("ANSM");
const QString kCisKey = QStringLiteral("CIS.TXT");
// The CIS file looked for in the program folder when the stored one is
// missing.
const QString kFallbackName = QStringLiteral("cis.txt");
} // namespace

void TForm_CIS::FormCreate() {
    // The geometry first; a stored part that is not a number stops creation
    // here, with the error shown.
    ExecuteAction(INI_GET);
    JvDragDrop1->setAcceptDrag(true);
    CisFilePath = ReadIniString(kCisSection, kCisKey, QString());
    // Failing it, the program folder's "cis.txt", or its first other
    // spelling ("CIS.TXT", "Cis.txt") where names are case-sensitive.
    if (!FileExists(CisFilePath))
        CisFilePath = FolderFileIgnoringCase(GetAppFolder(), kFallbackName);
    if (FileExists(CisFilePath)) {
        Base.LoadFromFile(CisFilePath);
        ShowBaseDate(CisFilePath);
    }
    ShowBaseCount();
    if (Base.Count() <= 0)
        StatusBar1->SetPanelText(3, QStringLiteral("Base de données CIS manquante"));
}

void TForm_CIS::FormShow() {
    Edit1->setFocus();
}

void TForm_CIS::FormClose(TCloseAction& Action) {
    (void)Action;
    ExecuteAction(INI_SAVE);
}

void TForm_CIS::INI_GETExecute() {
    RestoreFormGeometry(this);
}

void TForm_CIS::INI_SAVEExecute() {
    // The geometry first, then the base path; a failed write stops here and
    // reaches the caller.
    SaveFormGeometry(this);
    WriteIniString(kCisSection, kCisKey, CisFilePath);
}

void TForm_CIS::btn_closeClick() {
    Close();
}

void TForm_CIS::Quitter1Click() {
    // The program ends without its close handler: nothing is written.
    ApplicationTerminate();
}
