// The web pages that the main window hands to the desktop, and the link
// buttons' state.
#include "frm_cis.h"
#include "labelededit.h"
#include "program_folder.h"
#include "qt_printers.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
// An expected extract address is this prefix followed directly by the trimmed, percent-encoded
// code.
const QString kExtract =
    QStringLiteral("http://agence-prd.ansm.sante.fr/php/ecodex/extrait.php?specid=");
// An expected search address is this prefix, the trimmed, encoded name, then "/", even when the
// name is empty.
const QString kVidal = QStringLiteral("http://www.vidal.fr/recherche/index/q:");

class WebPages : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    void clickExtract() { QTest::mouseClick(form.btn_Extrait, Qt::LeftButton); }
    void clickVidal() { QTest::mouseClick(form.btn_VIDAL, Qt::LeftButton); }
    // The label opens the extract even while the link buttons are disabled.
    void doubleClickCodeLabel() { QTest::mouseDClick(form.Edit_CIP->EditLabel(), Qt::LeftButton); }
    // The two buttons must agree; a mismatch is reported without stopping the test.
    bool linksEnabled() {
        EXPECT_EQ(form.btn_Extrait->isEnabled(), form.btn_VIDAL->isEnabled());
        return form.btn_Extrait->isEnabled();
    }

    TForm_CIS form;
    UrlCatcher catcher;
};
} // namespace

// The button and the label open the same extract, so six opens give five distinct addresses. In
// the name, each space becomes %20, the comma %2C and é its UTF-8 bytes %C3%A9.
TEST_F(WebPages, TheFiveAddresses) {
    form.Edit_CIP->setText(QStringLiteral("60002283"));
    form.Edit_NOM->setText(QStringLiteral("DOLIPRANE 500 mg, comprimé"));
    clickExtract();
    doubleClickCodeLabel();
    clickVidal();
    form.PAgedetlchragemntdelANSM1->trigger();
    form.mnu_DOWNLOAD->trigger();
    form.DGSUrgent1->trigger();
    EXPECT_EQ(
        catcher.Addresses(),
        (QStringList{
            QStringLiteral(
                "http://agence-prd.ansm.sante.fr/php/ecodex/extrait.php?specid=60002283"),
            QStringLiteral(
                "http://agence-prd.ansm.sante.fr/php/ecodex/extrait.php?specid=60002283"),
            QStringLiteral(
                "http://www.vidal.fr/recherche/index/q:DOLIPRANE%20500%20mg%2C%20comprim%C3%"
                "A9/"),
            QStringLiteral(
                "http://agence-prd.ansm.sante.fr/php/ecodex/telecharger/telecharger.php"),
            QStringLiteral("http://agence-prd.ansm.sante.fr/php/ecodex/telecharger/lirecis.php"),
            QStringLiteral("https://dgs-urgent.sante.gouv.fr/dgs-urgent/inter/"
                           "listeMessageBuilder.do?cmd=afficherListe"),
        }));
    // Each click asks again.
    form.DGSUrgent1->trigger();
    // Six addresses were recorded before, plus one: a repeated entry is recorded again.
    EXPECT_EQ(catcher.urls.size(), 7);
}

// Only characters at or below U+0020 are cut from the ends. In "\x01\x1f 6 0 \x7f" the leading
// controls and blank go, the inner blank becomes %20 and DEL stays as %7F. In "100%20mg" the %
// becomes %25, so nothing is decoded twice.
TEST_F(WebPages, CodeAndNameAreTrimmedOfControlsAndBlanksOnlyAndEncoded) {
    struct Case {
        const char16_t* text;
        const char* inAddress;
    } cases[] = {
        {u"60002283", "60002283"},
        {u"  \t60002283\r\n", "60002283"},
        {u"\x01\x1f 6 0 \x7f", "6%200%20%7F"}, // DEL is above U+0020: it stays
        {u"\u00a06\u00a0", "%C2%A06%C2%A0"},   // no-break spaces stay
        {u" \t ", ""},
        {u"", ""},
        {u"A/B #1 ?x=2&y", "A%2FB%20%231%20%3Fx%3D2%26y"},
        {u"100%20mg", "100%2520mg"},
        {u"crème l'été", "cr%C3%A8me%20l%27%C3%A9t%C3%A9"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        catcher.urls.clear();
        form.Edit_CIP->setText(text);
        form.Edit_NOM->setText(text);
        doubleClickCodeLabel();
        // The label has already opened the extract with the test text as code. A code of "1"
        // enables the search button, whose address takes the name, which still holds the test
        // text.
        form.Edit_CIP->setText(QStringLiteral("1")); // the buttons may be used
        clickVidal();
        const QString inAddress = QString::fromLatin1(c.inAddress);
        EXPECT_EQ(catcher.Addresses(),
                  (QStringList{kExtract + inAddress, kVidal + inAddress + QStringLiteral("/")}));
        // Nothing in the value starts a fragment or another query or path step.
        ASSERT_EQ(catcher.urls.size(), 2);
        EXPECT_FALSE(catcher.urls[0].hasFragment());
        EXPECT_EQ(catcher.urls[0].query(QUrl::FullyDecoded),
                  QStringLiteral("specid=") + QUrl::fromPercentEncoding(c.inAddress));
        EXPECT_FALSE(catcher.urls[1].hasFragment());
        EXPECT_FALSE(catcher.urls[1].hasQuery());
        // "/recherche/index/q:" plus the closing "/" make four slashes; a "/" in the name, sent as
        // %2F, adds none.
        EXPECT_EQ(catcher.urls[1].path(QUrl::FullyEncoded).count(QLatin1Char('/')), 4);
    }
}

// A code of " \t" enables the buttons yet trims to nothing, so the extract address ends at
// "specid=".
TEST_F(WebPages, TheLinkButtonsFollowTheCodeFieldOnly) {
    EXPECT_FALSE(linksEnabled()); // as the window starts
    form.Edit_NOM->setText(QStringLiteral("DOLIPRANE"));
    EXPECT_FALSE(linksEnabled());
    form.Edit_CIP->setText(QStringLiteral(" \t"));
    EXPECT_TRUE(linksEnabled()); // blanks count as text
    clickExtract();
    EXPECT_EQ(catcher.Addresses(), QStringList{kExtract});

    form.Edit_CIP->clear();
    EXPECT_FALSE(linksEnabled());
    // Typed by hand, key by key.
    form.Edit_CIP->setFocus();
    QTest::keyClicks(form.Edit_CIP, QStringLiteral("12"));
    EXPECT_TRUE(linksEnabled());
    // "12" becomes "1", which is still text; the second Backspace empties the field.
    QTest::keyClick(form.Edit_CIP, Qt::Key_Backspace);
    EXPECT_TRUE(linksEnabled());
    QTest::keyClick(form.Edit_CIP, Qt::Key_Backspace);
    EXPECT_FALSE(linksEnabled());
}

TEST_F(WebPages, WithTheButtonsDisabledTheLabelStillOpensTheExtract) {
    ASSERT_FALSE(linksEnabled());
    catcher.urls.clear();
    clickExtract();
    clickVidal();
    EXPECT_TRUE(catcher.urls.isEmpty());
    doubleClickCodeLabel();
    EXPECT_EQ(catcher.Addresses(), QStringList{kExtract});
}

// The code only enables the button; with no name, the address is the prefix and "/".
TEST_F(WebPages, AnEmptyNameSearchesForNothing) {
    form.Edit_CIP->setText(QStringLiteral("60002283"));
    clickVidal();
    EXPECT_EQ(catcher.Addresses(), QStringList{kVidal + QStringLiteral("/")});
}
