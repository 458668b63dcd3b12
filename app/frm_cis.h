// The main window: the search field and its results, the chosen product's
// fields, lamps and pictures, the link buttons, the status bar and the menu.
//
// The window's controls, captions, hints, pictures, menu, actions and most
// event bindings are its definition (forms/frm_cis.ui); every control is a
// member under its name. The handlers are public slots; their bodies live
// in the frm_cis_*.cpp files by subject.
#pragma once

#include "cis_file.h"
#include "forms.h"
#include "ui_frm_cis.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QStringList>

class TJvDragDrop;

class TForm_CIS : public TForm, public Ui::Form_CIS {
    Q_OBJECT
public:
    explicit TForm_CIS(QWidget* parent = nullptr);
    ~TForm_CIS() override;

    // The drop target: files dropped onto the window reach JvDragDrop1Drop.
    TJvDragDrop* JvDragDrop1 = nullptr;

    // The base: the CIS file's lines in file order. The hidden list
    // ListBox1 stands for it in the window's definition.
    TCisBase Base;

    // Status panel 0: the base's line count. Panel 3: "Base de données CIS
    // du " and the date of the file at `path`.
    void ShowBaseCount();
    void ShowBaseDate(const QString& path);
    // "Base de données CIS du " followed by the last-write date of the file
    // at `path` in the user's short date format.
    static QString BaseDateText(const QString& path);

    // Runs the creation handler (FormCreate) once the window and all its
    // controls exist: called once, right after construction. An error it
    // raises is shown in the error box; the rest of the handler is skipped
    // and creation completes.
    void DoCreate();

    // Closes the window: runs the close handler (FormClose) and, when it
    // returns normally and lets the window go, asks the application to end;
    // the window stays on the screen until the loop ends. An error raised by
    // the close handler leaves Close, and the window stays open.
    void Close();

    // One event bound to its handler.
    struct TEventBinding {
        const char* component;
        const char* event;
        const char* handler;
    };
    // Every event the window binds, in the order of its definition.
    static const QList<TEventBinding>& EventBindings();

public slots:
    // Lifecycle and settings (frm_cis_lifecycle.cpp).
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormClose(TCloseAction& Action);
    virtual void INI_GETExecute();
    virtual void INI_SAVEExecute();
    virtual void btn_closeClick();
    virtual void Quitter1Click();
    // Web pages (frm_cis_web.cpp).
    virtual void btn_ExtraitClick();
    virtual void Edit_CIP_SHELLURL();
    virtual void btn_VIDALClick();
    virtual void PAgedetlchragemntdelANSM1Click();
    virtual void mnu_DOWNLOADClick();
    virtual void DGSUrgent1Click();
    virtual void Edit_CIPChange();
    // Product detail view (frm_cis_detail.cpp).
    virtual void JvCheckListBox1Click();
    virtual void edit_AUTORISATIONChange();
    virtual void EDIT_commecialiseChange();
    virtual void btn_copyClick();
    virtual void CopierleNom1Click();
    // Search (frm_cis_search.cpp).
    virtual void btn_SEARCHClick();
    // Drop import (frm_cis_drop.cpp).
    virtual void JvDragDrop1Drop(const QPoint& Pos, const QStringList& Value);
    // Esc reset (frm_cis_esc.cpp).
    virtual void FormKeyPress(QChar& Key);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void bindEvents();
    bool runCloseHandler();
    bool keyPreview(QKeyEvent* event);
    bool menuShortcutOverride(QObject* receiver, QKeyEvent* event);

    bool m_shownOnce = false;
    // From the first showing until the window's place is settled: centred at
    // the outer size asked for, put right once the frame is known.
    TFirstPlacement m_placement;
};

// The main window, from its creation at start-up on.
extern TForm_CIS* Form_CIS;

// The full path of the CIS file in use, as read from the settings file, built
// by the start-up fallback or given by a drop.
extern QString CisFilePath;
