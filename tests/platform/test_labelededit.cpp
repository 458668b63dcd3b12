#include "labelededit.h"
#include "qt_printers.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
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

// The label may go before its field (its parent frees it, or code does) or
// with it. While it is being destroyed it is no QLabel any more, and the
// field never takes it for one (the sanitized build reports any such cast).
TEST(LabeledEdit, TheLabelMayGoBeforeTheFieldOrWithIt) {
    QWidget panel;
    auto* first = new TLabeledEdit(&panel);
    first->setEditLabelCaption(QStringLiteral("NOM"));
    panel.show();
    delete first->EditLabel();
    EXPECT_EQ(first->EditLabel(), nullptr);
    EXPECT_EQ(first->EditLabelCaption(), QString());
    first->setEditLabelCaption(QStringLiteral("FORME")); // nothing to write
    first->move(20, 40);
    first->hide();
    first->show();

    auto* second = new TLabeledEdit(&panel);
    QPointer<QLabel> label = second->EditLabel();
    delete second;
    EXPECT_TRUE(label.isNull());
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

namespace {
// A field with a name in it, a second field and a button, in a shown and
// active window: the focus moves as a person moves it, by clicks and keys.
class EditFocus : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 120);
        field = new TEdit(&window);
        field->setGeometry(10, 10, 300, 24);
        field->setText(QStringLiteral("ANASTROZOLE ACCORD 1 mg"));
        other = new TEdit(&window);
        other->setGeometry(10, 44, 300, 24);
        other->setText(QStringLiteral("autre"));
        button = new QPushButton(QStringLiteral("Copier"), &window);
        button->setGeometry(10, 80, 80, 24);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_EQ(QApplication::activeWindow(), &window);
    }
    // Where, in the field, a click puts the cursor before `position`.
    QPoint at(int position) const {
        for (int x = 0; x < field->width(); ++x) {
            const QPoint p(x, field->height() / 2);
            if (field->cursorPositionAt(p) == position)
                return p;
        }
        ADD_FAILURE() << "no point for position " << position;
        return {};
    }
    void click(QWidget* w, QPoint p = {}, Qt::KeyboardModifiers modifiers = {}) {
        if (p.isNull())
            p = w->rect().center();
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, modifiers, w->mapTo(&window, p));
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window.windowHandle(), k, modifiers);
    }
    // A click before "ACCORD", then Shift+End.
    void selectTheEnd() {
        click(field, at(12));
        key(Qt::Key_End, Qt::ShiftModifier);
        ASSERT_TRUE(field->hasFocus());
        ASSERT_EQ(field->selectedText(), QStringLiteral("ACCORD 1 mg"));
    }

    QWidget window;
    TEdit* field = nullptr;
    TEdit* other = nullptr;
    QPushButton* button = nullptr;
};

// How many pixels of the picture have that colour.
int Pixels(const QImage& image, QColor color) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) == color;
    return n;
}
} // namespace

TEST_F(EditFocus, TheSelectionStaysWhenTheFocusLeaves) {
    const struct {
        const char* how;
        std::function<void()> leave;
        QWidget* focused;
    } cases[] = {
        {"a click on a button", [&] { click(button); }, button},
        {"a click in another field", [&] { click(other); }, other},
        {"Tab", [&] { key(Qt::Key_Tab); }, other},
        {"Shift+Tab", [&] { key(Qt::Key_Backtab, Qt::ShiftModifier); }, button},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        selectTheEnd();
        c.leave();
        EXPECT_TRUE(c.focused->hasFocus());
        EXPECT_EQ(field->selectedText(), QStringLiteral("ACCORD 1 mg"));
        EXPECT_EQ(field->cursorPosition(), field->text().size());
    }
}

TEST_F(EditFocus, LeavingStillEndsTheEditing) {
    QSignalSpy finished(field, &QLineEdit::editingFinished);
    click(field, at(0));
    key(Qt::Key_X);
    key(Qt::Key_Home, Qt::ShiftModifier);
    click(button);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(field->selectedText(), QStringLiteral("x"));
}

TEST_F(EditFocus, TheKeyboardSelectsTheWholeTextEvenAfterAPartialSelection) {
    const struct {
        const char* how;
        QWidget* from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Tab", button, Qt::Key_Tab, {}},
        {"Shift+Tab", other, Qt::Key_Backtab, Qt::ShiftModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        selectTheEnd();
        click(c.from);
        ASSERT_TRUE(c.from->hasFocus());
        key(c.key, c.modifiers);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->selectedText(), field->text());
    }
}

TEST_F(EditFocus, AClickPlacesTheCursorAndDropsTheKeptSelection) {
    selectTheEnd();
    click(button);
    click(field, at(4));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(field->cursorPosition(), 4);
}

TEST_F(EditFocus, TheKeptSelectionShowsInTheInactiveHighlight) {
    const QColor active(255, 0, 0), inactive(0, 0, 255);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Active, QPalette::Highlight, active);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, inactive);
    window.setPalette(palette);
    click(field);
    key(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(field->selectedText(), field->text());

    QImage shown = field->grab().toImage();
    EXPECT_GT(Pixels(shown, active), 0);
    EXPECT_EQ(Pixels(shown, inactive), 0);

    click(button);
    shown = field->grab().toImage();
    EXPECT_EQ(Pixels(shown, active), 0);
    EXPECT_GT(Pixels(shown, inactive), 0);
    // The field's own colours are as they were.
    EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Highlight), active);
}
