// The window's event bindings and keyboard rules, driven through the live
// window.
#include "application.h"
#include "dialogs.h"
#include "jvchecklistbox.h"
#include "labelededit.h"
#include "program_folder.h"
#include "qt_printers.h"
#include "spy_form.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
// SetUp records each dialog's text and answers mrOk so no box waits for a user. It then waits
// until the window is active, because key clicks and setFocus only reach an active window. Calls
// made while showing are cleared.
class FormEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ResetApplicationTerminated();
        SetDialogHook([this](const TDialogRequest& r) {
            boxes << r.text;
            return mrOk;
        });
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.calls.clear();
    }
    // Removing the hook and the terminated flag keeps one test's state out of the next.
    void TearDown() override {
        SetDialogHook({});
        ResetApplicationTerminated();
    }
    QWindow* window() { return form.windowHandle(); }
    // Types a key into the window, as the keyboard does.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key is sent to the window, which passes it to whichever control has focus.
        QTest::keyClick(window(), k, modifiers);
    }
    void focus(QWidget* w) {
        w->setFocus();
        // setFocus fails quietly on an inactive window, so the ASSERT makes a focus problem fail
        // here and not in a later check.
        ASSERT_TRUE(w->hasFocus()) << w->objectName().toStdString();
    }
    // Raises the event of one binding as the user or the program would.
    void raise(const TForm_CIS::TEventBinding& b) {
        const QString component = QString::fromLatin1(b.component);
        const QString event = QString::fromLatin1(b.event);
        if (component == "Form_CIS" && event == "OnCreate")
            form.DoCreate();
        else if (component == "Form_CIS" && event == "OnShow") {
            // The window is hidden and then shown again so that its show event fires a second
            // time.
            form.hide();
            form.show();
        } else if (component == "Form_CIS" && event == "OnClose")
            form.close();
        else if (component == "Form_CIS" && event == "OnKeyPress")
            key(Qt::Key_A);
        else if (component == "JvDragDrop1")
            EXPECT_TRUE(DropFiles(&form, form.JvCheckListBox1, {QStringLiteral("/tmp/CIS.txt")}));
        else if (event == "EditLabel.OnDblClick") {
            auto* edit = form.findChild<TLabeledEdit*>(component);
            QTest::mouseDClick(edit->EditLabel(), Qt::LeftButton);
        } else if (event == "OnChange")
            form.findChild<QLineEdit*>(component)->setText(QStringLiteral("x"));
        else if (auto* list = form.findChild<TJvCheckListBox*>(component)) {
            // Two items make row 1 exist. qWait(0) processes pending events before the row's
            // rectangle is read.
            list->SetItems({QStringLiteral("a"), QStringLiteral("b")}, {});
            QTest::qWait(0);
            const QPoint row = list->visualRect(list->model()->index(1, 0)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
        } else if (auto* action = form.findChild<QAction*>(component))
            action->trigger();
        else if (auto* button = form.findChild<QPushButton*>(component)) {
            // Some buttons start disabled and would ignore the click, so they are enabled first.
            button->setEnabled(true);
            QTest::mouseClick(button, Qt::LeftButton);
        } else
            FAIL() << "no way to raise " << b.component << "." << b.event;
    }

    SpyForm form;
    // Texts of the dialog boxes shown, recorded by the hook set in SetUp.
    QStringList boxes;
};
} // namespace

TEST_F(FormEvents, EachEventRunsItsOwnHandlerAndNoOther) {
    const auto& bindings = TForm_CIS::EventBindings();
    // The count fixes the binding table at 22 entries. Adding or removing a binding fails here
    // until the test is updated.
    ASSERT_EQ(bindings.size(), 22);
    for (const TForm_CIS::TEventBinding& b : bindings) {
        form.calls.clear();
        raise(b);
        ASSERT_FALSE(form.calls.isEmpty()) << b.component << "." << b.event;
        // startsWith allows handlers whose recorded call carries a suffix, such as a character
        // code or a dropped path.
        EXPECT_TRUE(form.calls.first().startsWith(QString::fromLatin1(b.handler)))
            << b.component << "." << b.event << " ran " << form.calls.join(", ").toStdString();
        EXPECT_EQ(form.calls.size(), 1)
            << b.component << "." << b.event << " ran " << form.calls.join(", ").toStdString();
        // Bindings that close the window end the program. The flag is reset and the window shown
        // again so the remaining bindings still run.
        if (!form.isVisible()) {
            ResetApplicationTerminated();
            form.show();
            form.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        }
    }
    // Across all 22 bindings, no handler showed a box.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FormEvents, TheDropHandlerGetsThePathsOfTheDroppedFiles) {
    EXPECT_TRUE(DropFiles(&form, form.JvCheckListBox1, {QStringLiteral("/tmp/CIS.txt")}));
    // The drop handler records the dropped path after a colon.
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("JvDragDrop1Drop:/tmp/CIS.txt")});
}

TEST_F(FormEvents, OtherFieldsAndTheirLabelsRunNothing) {
    form.Edit_NOM->setText(QStringLiteral("DOLIPRANE"));
    form.edit_FORME->setText(QStringLiteral("comprimé"));
    // Double-clicking a label with no binding, or the CIP field itself rather than its label, must
    // run nothing.
    QTest::mouseDClick(form.Edit_NOM->EditLabel(), Qt::LeftButton);
    QTest::mouseDClick(form.Edit_CIP, Qt::LeftButton); // the field, not its label
    EXPECT_TRUE(form.calls.isEmpty()) << form.calls.join(", ").toStdString();
    // Setting the current result by code raises no click.
    form.JvCheckListBox1->SetItems({QStringLiteral("a"), QStringLiteral("b")}, {});
    // Only a mouse click raises the list's click handler; selecting by code stays silent.
    form.JvCheckListBox1->setItemIndex(1);
    EXPECT_TRUE(form.calls.isEmpty()) << form.calls.join(", ").toStdString();
}

TEST_F(FormEvents, EnterClicksTheDefaultButtonFromFieldsAndTheResultList) {
    form.JvCheckListBox1->SetItems({QStringLiteral("a")}, {});
    for (QWidget* w : {static_cast<QWidget*>(form.Edit1), static_cast<QWidget*>(form.Edit_NOM),
                       static_cast<QWidget*>(form.JvCheckListBox1)}) {
        focus(w);
        form.calls.clear();
        key(Qt::Key_Return);
        // filter("btn_") keeps only button clicks, ignoring the FormKeyPress call that the Enter
        // key also produces.
        EXPECT_EQ(form.calls.filter("btn_").join(","), QStringLiteral("btn_SEARCHClick"))
            << w->objectName().toStdString();
    }
    focus(form.Edit1);
    form.calls.clear();
    // The keypad Enter also clicks the default button.
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(form.calls.contains("btn_SEARCHClick"));
    // With Shift, Control or Alt held, Return does not click the default button.
    for (Qt::KeyboardModifier m : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier}) {
        form.calls.clear();
        key(Qt::Key_Return, m);
        EXPECT_FALSE(form.calls.contains("btn_SEARCHClick")) << m;
    }
}

TEST_F(FormEvents, EnterOnAFocusedButtonClicksThatButton) {
    focus(form.btn_close);
    key(Qt::Key_Return);
    // A focused button takes Enter itself, so the default button is not clicked.
    EXPECT_TRUE(form.calls.contains("btn_closeClick"));
    EXPECT_FALSE(form.calls.contains("btn_SEARCHClick"));
    form.calls.clear();
    focus(form.btn_copy);
    key(Qt::Key_Return);
    EXPECT_EQ(form.calls.filter("btn_").join(","), QStringLiteral("btn_copyClick"));
}

TEST_F(FormEvents, MenuShortcutsWinOverTheFocusedControl) {
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    form.Edit1->setText(QStringLiteral("PARACETAMOL"));
    focus(form.Edit1);
    form.Edit1->selectAll();
    form.calls.clear();
    // The menu shortcut runs in place of the field's own copy, so the clipboard keeps "avant".
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("CopierleNom1Click")});
    // The search field did not copy its own text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));

    // Ctrl+C and Ctrl+Q reach their menu entries whichever control has focus.
    for (QWidget* w :
         {static_cast<QWidget*>(form.Edit_CIP), static_cast<QWidget*>(form.JvCheckListBox1),
          static_cast<QWidget*>(form.btn_SEARCH)}) {
        focus(w);
        form.calls.clear();
        key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(form.calls, QStringList{QStringLiteral("CopierleNom1Click")})
            << w->objectName().toStdString();
        form.calls.clear();
        key(Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(form.calls, QStringList{QStringLiteral("Quitter1Click")})
            << w->objectName().toStdString();
    }
}

TEST_F(FormEvents, EveryTypedCharacterReachesFormKeyPressFirst) {
    focus(form.Edit1);
    QString textWhenPreviewed = QStringLiteral("?");
    // The hook saves the field's text at the moment FormKeyPress runs.
    form.onKeyPress = [&](QChar&) { textWhenPreviewed = form.Edit1->text(); };
    key(Qt::Key_A);
    // The code recorded is 97, the lower-case character, even though the upper-casing field then
    // shows "A".
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("FormKeyPress:97")});
    EXPECT_TRUE(textWhenPreviewed.isEmpty()); // before the field got it
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("A"));

    // Esc reaches it from any control.
    for (QWidget* w :
         {static_cast<QWidget*>(form.Edit1), static_cast<QWidget*>(form.Edit_NOM),
          static_cast<QWidget*>(form.JvCheckListBox1), static_cast<QWidget*>(form.btn_close)}) {
        focus(w);
        form.calls.clear();
        key(Qt::Key_Escape);
        EXPECT_EQ(form.calls, QStringList{QStringLiteral("FormKeyPress:27")})
            << w->objectName().toStdString();
    }
}

TEST_F(FormEvents, FormKeyPressMayConsumeOrReplaceTheCharacter) {
    focus(form.Edit1);
    // Setting the character to a null QChar consumes it, while setting a different character
    // replaces what the field receives.
    form.onKeyPress = [](QChar& k) {
        if (k == QLatin1Char('b'))
            k = QChar();
        else if (k == QLatin1Char('c'))
            k = QLatin1Char('z');
    };
    key(Qt::Key_A);
    key(Qt::Key_B);
    key(Qt::Key_C);
    // "a" arrives as itself, "b" is dropped, and "c" becomes "z"; the field upper-cases both,
    // giving "AZ".
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("AZ"));
}

TEST_F(FormEvents, AnErrorInFormKeyPressIsShownAndTheCharacterGoesNoFurther) {
    focus(form.Edit1);
    form.onKeyPress = [](QChar&) {
        throw EIniFileException(QStringLiteral("Impossible d'écrire dans /x/cisbrowser.INI"));
    };
    key(Qt::Key_A);
    // The error text is shown with a period added, and the character never reaches the field.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Impossible d'écrire dans /x/cisbrowser.INI.")});
    EXPECT_TRUE(form.Edit1->text().isEmpty());
}

TEST_F(FormEvents, TheCloseBoxRunsTheCloseHandlerThenEndsTheProgram) {
    // close() returns true: FormClose runs once, then the program is marked terminated.
    EXPECT_TRUE(form.close());
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("FormClose")});
    EXPECT_TRUE(ApplicationTerminated());
}

TEST_F(FormEvents, ACloseHandlerErrorLeavesTheWindowOpenAndIsShown) {
    form.onClose = [](TCloseAction&) {
        throw EIniFileException(QStringLiteral("Impossible d'écrire dans /x/cisbrowser.INI"));
    };
    // When the handler throws, close() returns false, the window stays up, and the error is shown
    // with a period added.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(ApplicationTerminated());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Impossible d'écrire dans /x/cisbrowser.INI.")});

    // Close (the button, Esc) lets the error go on to its caller.
    EXPECT_THROW(form.Close(), EIniFileException);
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(ApplicationTerminated());
}

TEST_F(FormEvents, ACloseHandlerMayKeepTheWindowOpen) {
    // caNone keeps the window open through both close() and Close(), and the program is not
    // terminated.
    form.onClose = [](TCloseAction& action) { action = caNone; };
    EXPECT_FALSE(form.close());
    form.Close();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(ApplicationTerminated());
    // With the hook removed, Close() marks the program terminated, but the window stays visible
    // until the event loop ends.
    form.onClose = {};
    form.Close(); // the window stays up until the loop ends
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(ApplicationTerminated());
}

TEST_F(FormEvents, TheSessionsEndClosesWithoutTheCloseHandler) {
    // The guard watches the application's events. Once it has seen the Quit event, closing the
    // window skips FormClose but still ends the program.
    auto* guard = new TSessionEndGuard(qApp);
    qApp->installEventFilter(guard);
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_TRUE(form.close()); // what closing the windows would do then
    // Deleting the guard also removes it as an event filter, so later tests close normally.
    delete guard;
    EXPECT_FALSE(form.calls.contains("FormClose"));
    EXPECT_TRUE(ApplicationTerminated());
}

TEST_F(FormEvents, AnErrorInTheCreationHandlerIsShownAndCreationCompletes) {
    form.onCreate = [] {
        throw EConvertError(QStringLiteral("''12a'' n'est pas une valeur entière valide"));
    };
    // DoCreate returns normally after the handler throws, and the error is shown with a period
    // added.
    form.DoCreate();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("''12a'' n'est pas une valeur entière valide.")});
}
