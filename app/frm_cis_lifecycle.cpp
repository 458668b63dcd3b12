// The main window's lifecycle and settings: creation, first showing, close,
// quit, and the two actions that read and write the settings.
#include "frm_cis.h"

#include "application.h"
#include "jvdragdrop.h"
#include "kv32_ini.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
// The settings entry that holds the path of the CIS file in use.
const QString kCisSection = QStringLiteral("ANSM");
const QString kCisKey = QStringLiteral("CIS.TXT");
// The CIS file looked for in the program folder when the stored one is
// missing.
const QString kFallbackName = QStringLiteral("cis.txt");

// True only when the path names an existing file: false for a folder, an
// empty path or nothing; a link counts when its target is a file.
bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool SameNameIgnoringAsciiCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
        if (lower(x) != lower(y))
            return false;
    }
    return true;
}

// The program folder's "cis.txt". Where file names ignore letter case the
// name is enough. Elsewhere "cis.txt" itself comes first; failing it, the
// first file whose name is "cis.txt" in other letters ("CIS.TXT",
// "Cis.txt"), in name order; failing that, "cis.txt" all the same.
QString ProgramFolderCisFile() {
    const QString folder = GetAppFolder();
    const QString exact = folder + kFallbackName;
    if (kWindowsPathRules || FileExists(exact))
        return exact;
    QStringList variants;
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& name : names)
        if (SameNameIgnoringAsciiCase(name, kFallbackName))
            variants.append(name);
    std::sort(variants.begin(), variants.end()); // by code unit, whatever the locale
    for (const QString& name : variants)
        if (FileExists(folder + name))
            return folder + name;
    return exact;
}
} // namespace

void TForm_CIS::FormCreate() {
    // The geometry first; a stored part that is not a number stops creation
    // here, with the error shown.
    ExecuteAction(INI_GET);
    JvDragDrop1->setAcceptDrag(true);
    CisFilePath = ReadIniString(kCisSection, kCisKey, QString());
    if (!FileExists(CisFilePath))
        CisFilePath = ProgramFolderCisFile();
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
