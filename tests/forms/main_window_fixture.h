// A live main window for the tests of its handlers: a program folder of its
// own, boxes answered and recorded, addresses caught, and a record of the
// handlers that ran, each still doing its own work.
#pragma once

#include "application.h"
#include "frm_cis.h"
#include "program_folder.h"
#include "sysutils.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

// A line of the CIS file: its fields joined by tabs.
inline QString CisLine(const QStringList& fields) {
    return fields.join(QLatin1Char('\t'));
}

// A product's line, twelve fields as the agency writes them.
inline QString Product(const QString& cis, const QString& name,
                       const QString& marketing = QStringLiteral("Commercialisée"),
                       const QString& authorisation = QStringLiteral("Autorisation active")) {
    return CisLine({cis, name, QStringLiteral("comprimé"), QStringLiteral("orale"), authorisation,
                    QStringLiteral("Procédure nationale"), marketing, QStringLiteral("12/03/2001"),
                    QString(), QString(), QStringLiteral(" SANOFI"), QStringLiteral("Non")});
}

// The main window, recording the handlers that the tests watch.
class ObservedForm : public TForm_CIS {
public:
    QStringList calls;
    // The current result at each run of the detail view.
    QList<int> detailRows;
    // Runs inside the detail view, before it shows the product.
    std::function<void()> onDetail;

    void JvCheckListBox1Click() override {
        calls << QStringLiteral("JvCheckListBox1Click");
        detailRows << JvCheckListBox1->ItemIndex();
        if (onDetail)
            onDetail();
        TForm_CIS::JvCheckListBox1Click();
    }
    void mnu_DOWNLOADClick() override {
        calls << QStringLiteral("mnu_DOWNLOADClick");
        TForm_CIS::mnu_DOWNLOADClick();
    }
    void Edit_CIPChange() override {
        calls << QStringLiteral("Edit_CIPChange");
        TForm_CIS::Edit_CIPChange();
    }
    void edit_AUTORISATIONChange() override {
        calls << QStringLiteral("edit_AUTORISATIONChange");
        TForm_CIS::edit_AUTORISATIONChange();
    }
    void EDIT_commecialiseChange() override {
        calls << QStringLiteral("EDIT_commecialiseChange");
        TForm_CIS::EDIT_commecialiseChange();
    }
    void FormClose(TCloseAction& Action) override {
        calls << QStringLiteral("FormClose");
        TForm_CIS::FormClose(Action);
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetApplicationTerminated();
        CisFilePath.clear();
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        CisFilePath.clear();
        ResetApplicationTerminated();
    }

    void setBase(const QStringList& lines) {
        form.Base = TCisBase::FromText(lines.join(QStringLiteral("\r\n")));
    }
    // Types the text into the search field and presses "Rechercher".
    void search(const QString& text) {
        form.Edit1->setText(text);
        form.btn_SEARCH->click();
    }
    QString panel(int index) const { return form.StatusBar1->PanelText(index); }
    QWindow* window() { return form.windowHandle(); }
    void key(Qt::Key k) { QTest::keyClick(window(), k); }
    void focus(QWidget* w) {
        w->setFocus();
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
    }
    // Drags local files onto the window and drops them there, as the
    // desktop's drag does (enter, move, drop, through the window's handle),
    // then lets the window handle the drop.
    void dropFiles(const QStringList& paths) {
        ASSERT_TRUE(DropFiles(&form, form.JvCheckListBox1, paths));
    }
    // The texts of the boxes shown so far.
    QStringList boxTexts() const {
        QStringList texts;
        for (const TDialogRequest& box : dialogs.boxes)
            texts << box.text;
        return texts;
    }

    ProgramFolder folder;
    DialogRecorder dialogs;
    UrlCatcher urls;
    ObservedForm form;
};
