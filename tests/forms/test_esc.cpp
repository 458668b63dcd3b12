// Esc: a first Esc clears the search and the product, a second one (the
// search field being empty) closes the window with its settings written.
#include "jvchecklistbox.h"
#include "jvled.h"
#include "labelededit.h"
#include "main_window_fixture.h"
#include "qt_printers.h"
#include "statusbar.h"

#include <QDir>

namespace {

const QString Doliprane = Product("60234100", "DOLIPRANE 500 mg, comprimé");
const QString Kardegic = Product("60002222", "KARDEGIC 75 mg, poudre", "Non commercialisée");

// Each test starts from a fixed setup: two products in the base, a CIS file path inside the test
// folder, and dated text in status panel 3. That setup is what lets expectCleared check that Esc
// left these values alone.
class Esc : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A base of two products is what expectCleared later checks through Base.Count() == 2.
        setBase({Doliprane, Kardegic});
        // The same path must survive Esc unchanged, and it must be written to the settings as
        // CIS.TXT= when the window closes.
        CisFilePath = folder.Path() + QStringLiteral("/cis.txt");
        // Panel 3 gets known text so the tests can prove Esc never touches it.
        form.StatusBar1->SetPanelText(3, QStringLiteral("Base de données CIS du 15/03/2015"));
    }
    // Shows a product as a search does.
    void showProduct(const QString& text = QStringLiteral("DOLIPRANE")) {
        search(text);
        // This guards against a search that found nothing; without it, the later "cleared" checks
        // would pass on a window that was never filled.
        ASSERT_FALSE(form.Edit_CIP->text().isEmpty());
        // Handlers run by the search are dropped so that form.calls holds only what the following
        // Esc triggers.
        form.calls.clear();
    }
    // Collects the texts of every labelled field in findChildren order, which is the order the
    // definition test pins down.
    QStringList fields() const {
        QStringList texts;
        for (const TLabeledEdit* field : form.findChildren<TLabeledEdit*>())
            texts << field->text();
        return texts;
    }
    // Everything on the window and behind it.
    QStringList state() const {
        // Takes a snapshot of everything a key press could change. Two snapshots compare equal
        // only if nothing moved.
        QStringList s{form.Edit1->text()};
        s << form.JvCheckListBox1->Items() << fields() << form.windowTitle();
        for (bool on :
             {form.JvLED_AUT->Status(), form.JvLED_COMM->Status(), form.img_YES->isVisible(),
              form.img_NO->isVisible(), form.btn_Extrait->isEnabled(), form.btn_VIDAL->isEnabled(),
              form.Gauge1->isVisible(), ApplicationTerminated()})
            s << QString::number(on);
        // Reads the status bar's four panels, the count the definition test asserts.
        for (int i = 0; i < 4; ++i)
            s << panel(i);
        s << CisFilePath << QString::number(form.Base.Count());
        return s;
    }
    // What a cleared window shows after a product was shown.
    void expectCleared(const char* where) {
        EXPECT_TRUE(form.Edit1->text().isEmpty()) << where;
        EXPECT_EQ(form.JvCheckListBox1->Count(), 0) << where;
        // QStringList(8) is eight empty strings, one for each labelled field.
        EXPECT_EQ(fields(), QStringList(8)) << where;
        EXPECT_FALSE(form.btn_Extrait->isEnabled()) << where;
        EXPECT_FALSE(form.btn_VIDAL->isEnabled()) << where;
        EXPECT_FALSE(form.JvLED_AUT->Status()) << where;
        // After a clear, the authorisation lamp is off and the marketing lamp is on.
        EXPECT_TRUE(form.JvLED_COMM->Status()) << where;
        EXPECT_FALSE(form.img_YES->isVisible()) << where;
        EXPECT_FALSE(form.img_NO->isVisible()) << where;
        EXPECT_TRUE(form.Edit1->hasFocus()) << where;
        // What Esc leaves alone.
        EXPECT_EQ(form.windowTitle(), QStringLiteral("DOLIPRANE 500 mg, comprimé")) << where;
        EXPECT_EQ(panel(0), QStringLiteral("2")) << where;
        EXPECT_EQ(panel(3), QStringLiteral("Base de données CIS du 15/03/2015")) << where;
        EXPECT_EQ(form.Base.Count(), 2) << where;
        EXPECT_EQ(CisFilePath, folder.Path() + QStringLiteral("/cis.txt")) << where;
    }
};

TEST_F(Esc, AFirstEscClearsTheSearchAndASecondOneCloses) {
    showProduct();
    ASSERT_TRUE(form.img_YES->isVisible());
    // Panel 2 is captured before Esc so the test can show the first Esc keeps it.
    const QString summary = panel(2);
    focus(form.Edit1);
    key(Qt::Key_Escape);
    expectCleared("first Esc");
    EXPECT_EQ(panel(2), summary);
    // Each field that held text ran its change handler, in the window's
    // order; nothing was closed.
    EXPECT_EQ(form.calls, (QStringList{QStringLiteral("Edit_CIPChange"),
                                       QStringLiteral("EDIT_commecialiseChange"),
                                       QStringLiteral("edit_AUTORISATIONChange")}));
    // The first Esc clears without closing, so nothing is written to the settings file yet.
    EXPECT_FALSE(ApplicationTerminated());
    EXPECT_TRUE(folder.IniBytes().isEmpty());

    // Calls are reset so the second Esc's calls are checked on their own.
    form.calls.clear();
    key(Qt::Key_Escape);
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("FormClose")}); // fields already empty
    EXPECT_TRUE(ApplicationTerminated());
    // The settings are written only now, on close: a [cisbrowser] section, a Form_CIS= entry and
    // the CIS file path.
    const QByteArray ini = folder.IniBytes();
    EXPECT_TRUE(ini.contains("[cisbrowser]")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Form_CIS=")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("CIS.TXT=" + CisFilePath.toUtf8())) << ini.toStdString();
    // Cleared all the same; the window goes once the loop ends.
    expectCleared("second Esc");
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Esc, FromAnyControlOfTheWindow) {
    const struct {
        const char* where;
        QWidget* control;
    } cases[] = {
        {"the result list", form.JvCheckListBox1}, {"a labelled field", form.edit_PROCEDURE},
        {"the search button", form.btn_SEARCH},    {"the link button", form.btn_Extrait},
        {"the close button", form.btn_close},
    };
    // showProduct refills the window each round. Every Esc is therefore a first Esc, which must
    // clear and never close.
    for (const auto& c : cases) {
        showProduct();
        focus(c.control);
        key(Qt::Key_Escape);
        expectCleared(c.where);
        EXPECT_FALSE(ApplicationTerminated()) << c.where;
    }
}

TEST_F(Esc, TextTypedIntoAFieldIsClearedToo) {
    showProduct();
    focus(form.edit_NUM);
    // Selecting everything first makes the typed "123" replace the field's text instead of adding
    // to it.
    form.edit_NUM->selectAll();
    // The QByteArray holds the three characters without the terminator, so exactly three key
    // clicks are sent.
    for (const char c : QByteArray("123"))
        QTest::keyClick(window(), c);
    ASSERT_EQ(form.edit_NUM->text(), QStringLiteral("123"));
    key(Qt::Key_Escape);
    expectCleared("typed field");
}

TEST_F(Esc, ASearchFieldOfBlanksIsNotEmpty) {
    showProduct();
    // Two blanks count as a non-empty search field. Esc takes the clearing path, and FormClose
    // does not run.
    form.Edit1->setText(QStringLiteral("  "));
    key(Qt::Key_Escape);
    expectCleared("blanks");
    EXPECT_FALSE(form.calls.contains("FormClose"));
    EXPECT_FALSE(ApplicationTerminated());
}

TEST_F(Esc, BeforeAnyProductNothingButThePicturesChanges) {
    // No product has been shown, but a search text and the YES picture are set by hand to see what
    // Esc resets.
    form.Edit1->setText(QStringLiteral("DOLI"));
    form.img_YES->show();
    focus(form.JvCheckListBox1);
    key(Qt::Key_Escape);
    EXPECT_TRUE(form.Edit1->text().isEmpty());
    // No field held text, so no change handler runs.
    EXPECT_TRUE(form.calls.isEmpty()) << form.calls.join(", ").toStdString();
    // The lamps and link buttons keep their first states.
    EXPECT_TRUE(form.JvLED_AUT->Status());
    EXPECT_TRUE(form.JvLED_COMM->Status());
    EXPECT_FALSE(form.btn_Extrait->isEnabled());
    EXPECT_FALSE(form.img_YES->isVisible());
    EXPECT_FALSE(form.img_NO->isVisible());
    EXPECT_TRUE(form.Edit1->hasFocus());
    // The title stays the window's first title, since no product ever replaced it.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pharvela - Corvanel 2015 ***{:-"));
}

TEST_F(Esc, AFailedSettingsWriteLeavesEverythingAsItWas) {
    // KARDEGIC is shown because it was given a third argument, and the test checks below that
    // img_NO stays visible for it.
    showProduct(QStringLiteral("KARDEGIC"));
    // The settings file cannot be written: a folder stands in its place.
    ASSERT_TRUE(QDir().mkdir(folder.IniPath()));
    // With the search field empty, Esc takes the closing path and so tries to write the settings.
    form.Edit1->clear();
    focus(form.JvCheckListBox1);
    const QStringList before = state();
    key(Qt::Key_Escape);
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("FormClose")});
    // The failed write produces exactly one error box, whose text carries the path in native
    // separators and ends with a period.
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes.front().type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.boxes.front().text, QStringLiteral("Impossible d'écrire dans %1.")
                                              .arg(QDir::toNativeSeparators(folder.IniPath())));
    // The failed close leaves every value in the snapshot as it was, focus included, and the
    // program keeps running.
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(form.img_NO->isVisible());
    EXPECT_TRUE(form.JvCheckListBox1->hasFocus());
    EXPECT_FALSE(ApplicationTerminated());
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Esc, OtherCharactersChangeNothing) {
    showProduct();
    // Both a filled and an empty search field are tried, since the empty case is where Esc would
    // close.
    for (const QString& text : {QStringLiteral("DOLIPRANE"), QString()}) {
        form.Edit1->setText(text);
        const QStringList before = state();
        // None of these characters is 27. FormKeyPress must leave each one unchanged and change
        // nothing on the window.
        for (const char16_t c : {u'a', u'\r', u'\t', char16_t(26), char16_t(28), u'\0'}) {
            QChar key(c);
            form.FormKeyPress(key);
            EXPECT_EQ(key, QChar(c));
            EXPECT_EQ(state(), before) << int(c);
        }
    }
    EXPECT_TRUE(form.calls.isEmpty());
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    // Esc itself is left to the control as typed.
    QChar esc(27);
    form.FormKeyPress(esc);
    EXPECT_EQ(esc, QChar(27));
}

} // namespace
