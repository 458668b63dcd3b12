#include "labelededit.h"
#include "qt_printers.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

TEST(LabeledEdit, TheLabelIsASiblingThreePixelsAboveTheField) {
    QWidget panel;
    TLabeledEdit edit(&panel);
    edit.setObjectName(QStringLiteral("Edit_NOM"));
    edit.setGeometry(16, 40, 393, 21);
    edit.setEditLabelCaption(QStringLiteral("NOM"));
    QLabel* label = edit.EditLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), &panel);
    EXPECT_EQ(label->text(), QStringLiteral("NOM"));
    EXPECT_EQ(label->objectName(), QStringLiteral("Edit_NOM_EditLabel"));
    EXPECT_EQ(label->x(), 16);
    EXPECT_EQ(label->geometry().bottom() + 1 + TLabeledEdit::EditLabelSpacing, 40);

    panel.show();
    edit.move(100, 70); // the label follows
    EXPECT_EQ(label->x(), 100);
    EXPECT_EQ(label->geometry().bottom() + 1 + 3, 70);
    EXPECT_EQ(edit.property("EditLabelCaption").toString(), QStringLiteral("NOM"));
}

TEST(LabeledEdit, TheLabelFollowsVisibilityAndEnabledState) {
    QWidget panel;
    TLabeledEdit edit(&panel);
    panel.show();
    EXPECT_TRUE(edit.EditLabel()->isVisible());
    edit.hide();
    EXPECT_FALSE(edit.EditLabel()->isVisible());
    edit.show();
    EXPECT_TRUE(edit.EditLabel()->isVisible());
    edit.setEnabled(false);
    EXPECT_FALSE(edit.EditLabel()->isEnabled());
}

TEST(LabeledEdit, ADoubleClickOnTheLabelAndNotOnTheFieldIsReported) {
    QWidget panel;
    TLabeledEdit edit(&panel);
    edit.setEditLabelCaption(QStringLiteral("CODE CIS"));
    edit.setGeometry(16, 92, 57, 21);
    panel.show();
    QSignalSpy spy(&edit, &TLabeledEdit::editLabelDoubleClicked);
    QTest::mouseDClick(&edit, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 0);
    QTest::mouseDClick(edit.EditLabel(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

TEST(LabeledEdit, ChangeIsRaisedOnlyWhenTheTextReallyChanges) {
    TLabeledEdit edit;
    QSignalSpy spy(&edit, &QLineEdit::textChanged);
    edit.setText(QStringLiteral("Autorisation active"));
    EXPECT_EQ(spy.count(), 1);
    edit.setText(QStringLiteral("Autorisation active")); // the same text: no change
    EXPECT_EQ(spy.count(), 1);
    edit.setText(QString());
    EXPECT_EQ(spy.count(), 2);
    edit.setText(QString());
    EXPECT_EQ(spy.count(), 2);
    edit.insert(QStringLiteral("x")); // typed
    EXPECT_EQ(spy.count(), 3);
}

TEST(Edit, UpperCaseTurnsEveryLetterTypedPastedOrWrittenIntoACapital) {
    TEdit edit;
    edit.setCharCase(TEdit::ecUpperCase);
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("doli "));
    QKeyEvent eAcute(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("é"));
    QCoreApplication::sendEvent(&edit, &eAcute);
    EXPECT_EQ(edit.text(), QStringLiteral("DOLI É"));
    edit.insert(QStringLiteral("prane ß"));
    EXPECT_EQ(edit.text(), QStringLiteral("DOLI ÉPRANE ß")); // one unit for one
    edit.setText(QStringLiteral("abc"));
    EXPECT_EQ(edit.text(), QStringLiteral("ABC"));
}

TEST(Edit, HasNoLengthLimit) {
    TEdit edit;
    const QString longText(100000, QLatin1Char('a'));
    edit.setText(longText);
    EXPECT_EQ(edit.text().size(), longText.size());
}

TEST(Edit, ApplyCharCaseKeepsTheLength) {
    struct Case {
        const char* in;
        TEdit::TEditCharCase charCase;
        const char* out;
    } cases[] = {
        {"paracétamol", TEdit::ecUpperCase, "PARACÉTAMOL"},
        {"ÿ µ ß ﬁ", TEdit::ecUpperCase, "Ÿ Μ ß ﬁ"},
        {"DOLIPRANE", TEdit::ecLowerCase, "doliprane"},
        {"Mixed", TEdit::ecNormal, "Mixed"},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        const QString out = TEdit::ApplyCharCase(in, c.charCase);
        EXPECT_EQ(out, QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(out.size(), in.size()) << c.in;
    }
}

TEST(Edit, ATextWrittenByCodeShowsFromItsStart) {
    TEdit edit;
    edit.resize(60, 21);
    edit.show();
    edit.setText(QStringLiteral("CODOLIPRANE 500 mg/30 mg, comprimé effervescent sécable"));
    EXPECT_EQ(edit.cursorPosition(), 0);
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("x")); // typed: the cursor stays where it is
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());
}
