// The form's keyboard rules: the default button for the window's whole
// life, Enter on a focused button, and when the menu has the keyboard.
#include "forms.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A small window as a definition makes it: a field, a list, two buttons,
// "OK" marked as the default one, and a menu.
class SmallForm : public TForm {
public:
    // Controls are created and laid out in the order field, list, OK, Autre, which is also the Tab
    // order the tests use. AdoptDefinedButtons runs last, after OK is marked default, so the form
    // takes OK as its default button.
    SmallForm() {
        auto* area = new QWidget(this);
        auto* layout = new QVBoxLayout(area);
        field = new QLineEdit(area);
        list = new QListWidget(area);
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        ok = new QPushButton(QStringLiteral("OK"), area);
        other = new QPushButton(QStringLiteral("Autre"), area);
        ok->setAutoDefault(true);
        ok->setDefault(true);
        other->setAutoDefault(true);
        // The casts give the initializer list a single element type.
        for (QWidget* control : {static_cast<QWidget*>(field), static_cast<QWidget*>(list),
                                 static_cast<QWidget*>(ok), static_cast<QWidget*>(other)})
            layout->addWidget(control);
        setCentralWidget(area);
        menu = menuBar()->addMenu(QStringLiteral("Fichier"));
        menu->addAction(QStringLiteral("Rien"));
        AdoptDefinedButtons();
    }
    QLineEdit* field;
    QListWidget* list;
    QPushButton* ok;
    QPushButton* other;
    QMenu* menu;
};

class FormKeys : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // While a menu is open, the key goes to the menu's window, so Escape reaches the drop-down
    // rather than the form.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* popup = QApplication::activePopupWidget();
        QTest::keyClick(popup ? popup->windowHandle() : form.windowHandle(), key, modifiers);
    }
    void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
    // Which buttons were clicked since the last call, in order.
    QStringList clicked() {
        QStringList names;
        for (int i = 0; i < okClicks.count(); ++i)
            names << QStringLiteral("OK");
        for (int i = 0; i < otherClicks.count(); ++i)
            names << QStringLiteral("Autre");
        okClicks.clear();
        otherClicks.clear();
        return names;
    }

    SmallForm form;
    // Declared after form, so the form and its buttons exist when the spies are built.
    QSignalSpy okClicks{form.ok, &QPushButton::clicked};
    QSignalSpy otherClicks{form.other, &QPushButton::clicked};
};

} // namespace

// Each path ends with the focus in the field or the list. Enter and keypad Enter there must each
// click OK exactly once, and only OK stays marked default.
TEST_F(FormKeys, TheDefinedDefaultButtonStaysTheDefaultWhereverTheFocusWent) {
    EXPECT_EQ(form.DefaultButton(), form.ok);
    const struct {
        const char* path;
        std::function<void()> before;
        QWidget* enterIn;
    } cases[] = {
        {"the field, untouched", [] {}, form.field},
        {"after a click on OK, in the field", [&] { click(form.ok), click(form.field); },
         form.field},
        {"after a click on Autre, in the list", [&] { click(form.other), click(form.list); },
         form.list},
        {"after Tab through both buttons, in the field",
         [&] {
             // From OK, Tab reaches Autre and then moves past it; the focus is then put back in
             // the field.
             form.ok->setFocus();
             press(Qt::Key_Tab);
             ASSERT_TRUE(form.other->hasFocus());
             press(Qt::Key_Tab);
             form.field->setFocus();
         },
         form.field},
    };
    for (const auto& c : cases) {
        c.before();
        // Drops the clicks the path itself made, such as the click on OK.
        clicked();
        ASSERT_TRUE(c.enterIn->hasFocus()) << c.path;
        press(Qt::Key_Return);
        EXPECT_EQ(clicked(), QStringList{QStringLiteral("OK")}) << c.path;
        press(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicked(), QStringList{QStringLiteral("OK")}) << c.path << ", keypad";
        EXPECT_TRUE(form.ok->isDefault()) << c.path;
        EXPECT_FALSE(form.other->isDefault()) << c.path;
    }
}

// Clicking a button focuses it and marks it default, and Enter then clicks that button. Once the
// field has the focus, OK is the default again.
TEST_F(FormKeys, EnterOnAFocusedButtonClicksThatButtonWhichShowsAsTheDefault) {
    for (QPushButton* button : {form.other, form.ok}) {
        click(button);
        clicked();
        EXPECT_TRUE(button->isDefault());
        EXPECT_EQ(form.ok->isDefault(), button == form.ok);
        press(Qt::Key_Return);
        EXPECT_EQ(clicked(), QStringList{button->text()});
    }
    click(form.field);
    EXPECT_TRUE(form.ok->isDefault());
    EXPECT_FALSE(form.other->isDefault());
}

// Enter with any one of Shift, Ctrl or Alt clicks no button, whether from the field or from either
// button.
TEST_F(FormKeys, EnterWithShiftCtrlOrAltClicksNothing) {
    for (QWidget* control : {static_cast<QWidget*>(form.field), static_cast<QWidget*>(form.other),
                             static_cast<QWidget*>(form.ok)}) {
        control->setFocus();
        for (Qt::KeyboardModifier modifier :
             {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
            press(Qt::Key_Return, modifier);
            EXPECT_TRUE(clicked().isEmpty()) << control->objectName().toStdString() << modifier;
        }
    }
}

// A disabled default button is skipped, and with no default nothing is clicked. A default set
// later is the one Enter clicks, even from the field.
TEST_F(FormKeys, ADisabledOrNoDefaultButtonIsNotClicked) {
    form.field->setFocus();
    form.ok->setEnabled(false);
    press(Qt::Key_Return);
    EXPECT_TRUE(clicked().isEmpty());
    form.ok->setEnabled(true);
    form.SetDefaultButton(nullptr);
    press(Qt::Key_Return);
    EXPECT_TRUE(clicked().isEmpty());
    EXPECT_FALSE(form.ok->isDefault());
    form.SetDefaultButton(form.other);
    press(Qt::Key_Return);
    EXPECT_EQ(clicked(), QStringList{QStringLiteral("Autre")});
}

TEST_F(FormKeys, TheMenuHasTheKeyboardWhileOpenOrHighlighted) {
    form.field->setFocus();
    EXPECT_FALSE(form.MenuHasKeyboard());
    QMenuBar* bar = form.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(form.menu->menuAction()).center());
    // The drop-down is now the open popup, so press sends later keys to it.
    ASSERT_EQ(QApplication::activePopupWidget(), form.menu);
    // Lets pending events from opening the menu be handled before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.MenuHasKeyboard());
    press(Qt::Key_Escape); // the drop-down closes; the bar keeps the keyboard
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(form.MenuHasKeyboard());
    // The second Escape leaves the bar and gives the field its focus back.
    press(Qt::Key_Escape);
    EXPECT_FALSE(form.MenuHasKeyboard());
    EXPECT_TRUE(form.field->hasFocus());

    // Alt alone highlights the bar.
    QTest::keyPress(form.windowHandle(), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(form.windowHandle(), Qt::Key_Alt, Qt::NoModifier);
    EXPECT_TRUE(form.MenuHasKeyboard());
    press(Qt::Key_Escape);
    EXPECT_FALSE(form.MenuHasKeyboard());
    EXPECT_TRUE(form.field->hasFocus());
}
