// A main window that records which handler runs, in place of the handlers'
// bodies, and can be told to fail in one of them.
#pragma once

#include "frm_cis.h"
#include "sysutils.h"

#include <QStringList>
#include <functional>

// Each override appends its own name to calls and never calls the base handler, so a test sees
// which handlers the window's events reach without their work running. FormCreate and FormClose
// also run their hook, and FormKeyPress runs onKeyPress.
class SpyForm : public TForm_CIS {
public:
    QStringList calls;
    // Runs inside FormKeyPress with the key; may change it.
    std::function<void(QChar&)> onKeyPress;
    // Runs inside FormClose; may throw or change the action.
    std::function<void(TCloseAction&)> onClose;
    // Runs inside FormCreate, after its name is recorded.
    std::function<void()> onCreate;

    void FormCreate() override {
        calls << QStringLiteral("FormCreate");
        if (onCreate)
            onCreate();
    }
    void FormShow() override { calls << QStringLiteral("FormShow"); }
    // The name is recorded before onClose runs, so it is in calls even when onClose throws.
    void FormClose(TCloseAction& Action) override {
        calls << QStringLiteral("FormClose");
        if (onClose)
            onClose(Action);
    }
    void INI_GETExecute() override { calls << QStringLiteral("INI_GETExecute"); }
    void INI_SAVEExecute() override { calls << QStringLiteral("INI_SAVEExecute"); }
    void btn_closeClick() override { calls << QStringLiteral("btn_closeClick"); }
    void Quitter1Click() override { calls << QStringLiteral("Quitter1Click"); }
    void btn_ExtraitClick() override { calls << QStringLiteral("btn_ExtraitClick"); }
    void Edit_CIP_SHELLURL() override { calls << QStringLiteral("Edit_CIP_SHELLURL"); }
    void btn_VIDALClick() override { calls << QStringLiteral("btn_VIDALClick"); }
    void PAgedetlchragemntdelANSM1Click() override {
        calls << QStringLiteral("PAgedetlchragemntdelANSM1Click");
    }
    void mnu_DOWNLOADClick() override { calls << QStringLiteral("mnu_DOWNLOADClick"); }
    void DGSUrgent1Click() override { calls << QStringLiteral("DGSUrgent1Click"); }
    void Edit_CIPChange() override { calls << QStringLiteral("Edit_CIPChange"); }
    void JvCheckListBox1Click() override { calls << QStringLiteral("JvCheckListBox1Click"); }
    void edit_AUTORISATIONChange() override { calls << QStringLiteral("edit_AUTORISATIONChange"); }
    void EDIT_commecialiseChange() override { calls << QStringLiteral("EDIT_commecialiseChange"); }
    void btn_copyClick() override { calls << QStringLiteral("btn_copyClick"); }
    void CopierleNom1Click() override { calls << QStringLiteral("CopierleNom1Click"); }
    void btn_SEARCHClick() override { calls << QStringLiteral("btn_SEARCHClick"); }
    // The drop position is not recorded. The entry joins the dropped paths with '|'; two files
    // a.txt and b.txt give JvDragDrop1Drop:a.txt|b.txt.
    void JvDragDrop1Drop(const QPoint& Pos, const QStringList& Value) override {
        (void)Pos;
        calls << QStringLiteral("JvDragDrop1Drop:") + Value.join(QLatin1Char('|'));
    }
    void FormKeyPress(QChar& Key) override {
        // The key is recorded as its code number, so 'A' gives FormKeyPress:65. The record is
        // taken before onKeyPress may change the key.
        calls << QStringLiteral("FormKeyPress:%1").arg(Key.unicode());
        if (onKeyPress)
            onKeyPress(Key);
    }
};
