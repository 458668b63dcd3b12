// A person's keys and clicks in the main window: Enter and the default
// button, a click on a result's tick box, Esc while the menu has the
// keyboard.
#include "jvchecklistbox.h"
#include "labelededit.h"
#include "main_window_fixture.h"
#include "qt_printers.h"
#include "statusbar.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace {

const QString Doliprane = Product("60234100", "DOLIPRANE 500 mg, comprimé");
const QString Aspirine = Product("60001111", "ASPIRINE UPSA 500 mg, comprimé");

QString Summary(const QString& text, int count) {
    return QStringLiteral("%1 occurence(s) pour \"%2\"").arg(count).arg(text);
}

class KeysAndClicks : public MainWindowTest {
protected:
    void click(QWidget* control, QPoint at = QPoint()) {
        QTest::mouseClick(control, Qt::LeftButton, {}, at);
    }
    // The window that gets the keys: an open drop-down while it holds the
    // keyboard, otherwise the active window.
    static QWindow* keyboardWindow() {
        if (QWidget* popup = QApplication::activePopupWidget())
            return popup->windowHandle();
        QWidget* active = QApplication::activeWindow();
        return active ? active->windowHandle() : nullptr;
    }
    // A key pressed and let go, as the keyboard sends it.
    void press(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWindow* target = keyboardWindow();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, modifiers);
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(keyboardWindow(), c.toLatin1());
    }
    // Types the name into the empty search field and presses Enter.
    void searchByKeyboard(const QString& text) {
        focus(form.Edit1);
        type(text);
        press(Qt::Key_Return);
    }
    // Presses Tab until the control has the focus.
    void tabTo(QWidget* control) {
        for (int i = 0; i < 40 && !control->hasFocus(); ++i)
            press(Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }
    QPoint rowCentre(int row) const {
        TJvCheckListBox* list = form.JvCheckListBox1;
        return list->visualRect(list->model()->index(row, 0)).center();
    }
    // The middle of a line's tick box, as the list's style places it.
    QPoint tickBoxCentre(int row) const {
        TJvCheckListBox* list = form.JvCheckListBox1;
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualRect(list->model()->index(row, 0));
        option.features =
            QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.checkState = list->Checked(row) ? Qt::Checked : Qt::Unchecked;
        option.text = list->Item(row);
        option.font = list->font();
        option.fontMetrics = list->fontMetrics();
        return list->style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list)
            .center();
    }
};

// ---- Enter and the default button ----

TEST_F(KeysAndClicks, EnterSearchesAfterTheSearchButtonHadTheFocus) {
    setBase({Doliprane, Aspirine});
    const struct {
        const char* path;
        std::function<void()> leaveTheButton;
    } paths[] = {
        {"a click on Rechercher, a click back into the field, all selected",
         [&] {
             click(form.btn_SEARCH);
             ASSERT_TRUE(form.btn_SEARCH->hasFocus());
             click(form.Edit1);
             press(Qt::Key_A, Qt::ControlModifier);
         }},
        {"Tab through Rechercher and on round to the field",
         [&] {
             tabTo(form.btn_SEARCH);
             press(Qt::Key_Tab);
             tabTo(form.Edit1); // the keyboard's focus selects all
         }},
    };
    for (const auto& p : paths) {
        searchByKeyboard(QStringLiteral("doliprane"));
        ASSERT_EQ(panel(2), Summary(QStringLiteral("DOLIPRANE"), 1)) << p.path;
        p.leaveTheButton();
        ASSERT_TRUE(form.Edit1->hasFocus()) << p.path;
        ASSERT_EQ(form.Edit1->selectedText(), form.Edit1->text()) << p.path;
        type(QStringLiteral("aspirine"));
        press(Qt::Key_Return);
        EXPECT_EQ(panel(2), Summary(QStringLiteral("ASPIRINE"), 1)) << p.path;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("ASPIRINE UPSA 500 mg, comprimé")) << p.path;

        // Enter in a labelled field and in the result list searches too.
        for (QWidget* control :
             {static_cast<QWidget*>(form.Edit_NOM), static_cast<QWidget*>(form.JvCheckListBox1)}) {
            click(control, control == form.JvCheckListBox1 ? rowCentre(0) : QPoint());
            ASSERT_TRUE(control->hasFocus()) << p.path;
            form.calls.clear();
            press(Qt::Key_Return);
            EXPECT_TRUE(form.calls.contains(QStringLiteral("JvCheckListBox1Click")))
                << p.path << ", Enter in " << control->objectName().toStdString();
        }
        EXPECT_EQ(form.DefaultButton(), form.btn_SEARCH) << p.path;
        form.Edit1->clear();
    }
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST_F(KeysAndClicks, EnterOnAButtonReachedWithTabClicksThatButton) {
    setBase({Doliprane, Aspirine});
    searchByKeyboard(QStringLiteral("doliprane"));
    tabTo(form.btn_close);
    form.calls.clear();
    press(Qt::Key_Return);
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("FormClose")});
    EXPECT_TRUE(ApplicationTerminated());
}

// ---- text pasted into the fields ----

// A name copied with its line end (a spreadsheet's cell, a line of a text
// file) and pasted over the search field is searched for without it; the
// labelled fields keep the first line of a paste too.
TEST_F(KeysAndClicks, APastedNameIsSearchedWithoutItsLineEnd) {
    setBase({Doliprane, Aspirine});
    const struct {
        const char* copied;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } pastes[] = {
        {"doliprane\n", Qt::Key_V, Qt::ControlModifier},
        {"doliprane\r\n", Qt::Key_Insert, Qt::ShiftModifier},
        {"DOLIPRANE\nASPIRINE", Qt::Key_V, Qt::ControlModifier},
    };
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.copied);
        form.setWindowTitle(QString());
        QGuiApplication::clipboard()->setText(QString::fromUtf8(paste.copied));
        click(form.Edit1);
        press(Qt::Key_A, Qt::ControlModifier);
        press(paste.key, paste.modifiers);
        EXPECT_EQ(form.Edit1->text(), QStringLiteral("DOLIPRANE"));
        press(Qt::Key_Return);
        EXPECT_EQ(panel(2), Summary(QStringLiteral("DOLIPRANE"), 1));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("DOLIPRANE 500 mg, comprimé"));
    }

    QGuiApplication::clipboard()->setText(QStringLiteral("60001111\r\n"));
    click(form.Edit_CIP);
    press(Qt::Key_A, Qt::ControlModifier);
    form.calls.clear();
    press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.Edit_CIP->text(), QStringLiteral("60001111"));
    EXPECT_EQ(form.calls, QStringList{QStringLiteral("Edit_CIPChange")});
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

// ---- a click on a tick box ----

TEST_F(KeysAndClicks, AClickOnATickBoxShowsThatLine) {
    QStringList base;
    for (int i = 1; i <= 6; ++i)
        base << Product(QStringLiteral("6000000%1").arg(i),
                        QStringLiteral("DOLIPRANE %1 mg, comprimé").arg(i * 100));
    setBase(base);
    searchByKeyboard(QStringLiteral("doliprane"));
    ASSERT_EQ(form.JvCheckListBox1->Count(), 6);
    QCoreApplication::processEvents(); // the list's delayed layout
    TJvCheckListBox* list = form.JvCheckListBox1;

    click(list->viewport(), rowCentre(3));
    ASSERT_EQ(form.windowTitle(), QStringLiteral("DOLIPRANE 400 mg, comprimé"));
    ASSERT_TRUE(list->Checked(1));

    click(list->viewport(), tickBoxCentre(1));
    EXPECT_FALSE(list->Checked(1)); // the tick flipped, as on any click on it
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->SelectedRows(), QList<int>{1});
    EXPECT_EQ(form.Edit_CIP->text(), QStringLiteral("60000002"));
    EXPECT_EQ(form.Edit_NOM->text(), QStringLiteral("DOLIPRANE 200 mg, comprimé"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("DOLIPRANE 200 mg, comprimé"));
    EXPECT_TRUE(list->Checked(3)); // the other ticks stay

    press(Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("DOLIPRANE 300 mg, comprimé"));

    // Ticked again by a second click; the line stays the shown one.
    click(list->viewport(), tickBoxCentre(1));
    EXPECT_TRUE(list->Checked(1));
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("DOLIPRANE 200 mg, comprimé"));
}

// ---- Esc while the menu has the keyboard ----

class EscInTheMenu : public KeysAndClicks {
protected:
    void SetUp() override {
        KeysAndClicks::SetUp();
        setBase({Doliprane, Aspirine});
        CisFilePath = folder.Path() + QStringLiteral("/cis.txt");
    }
    // Clicks "Fichier" on the menu bar: its drop-down opens.
    void openFichier() {
        QMenuBar* bar = form.MainMenu1;
        click(bar, bar->actionGeometry(form.Fihcier1->menuAction()).center());
        ASSERT_EQ(QApplication::activePopupWidget(), form.Fihcier1);
        // What the window system says on the drop-down's showing.
        QCoreApplication::processEvents();
    }
    // Alt pressed and let go, as the keyboard sends it.
    void altAlone() {
        QWindow* target = keyboardWindow();
        QTest::keyPress(target, Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(target, Qt::Key_Alt, Qt::NoModifier);
    }
    bool barHasTheKeyboard() const { return form.MainMenu1->hasFocus(); }
};

TEST_F(EscInTheMenu, StepsOutOfTheMenuOnly) {
    for (const QString& searched : {QString(), QStringLiteral("DOLIPRANE")}) {
        const std::string what = searched.isEmpty() ? "empty field" : "a search shown";
        if (!searched.isEmpty())
            searchByKeyboard(searched);
        focus(form.Edit1);
        form.calls.clear();

        openFichier();
        press(Qt::Key_Escape); // the drop-down closes, "Fichier" stays highlighted
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << what;
        EXPECT_TRUE(barHasTheKeyboard()) << what;
        press(Qt::Key_Escape); // out of the menu bar
        EXPECT_FALSE(barHasTheKeyboard()) << what;
        EXPECT_TRUE(form.Edit1->hasFocus()) << what;

        altAlone();
        EXPECT_TRUE(barHasTheKeyboard()) << what;
        press(Qt::Key_Escape);
        EXPECT_FALSE(barHasTheKeyboard()) << what;
        EXPECT_TRUE(form.Edit1->hasFocus()) << what;

        EXPECT_TRUE(form.calls.isEmpty()) << what << ": " << form.calls.join(", ").toStdString();
        EXPECT_FALSE(ApplicationTerminated()) << what;
        EXPECT_EQ(form.Edit1->text(), searched) << what;
        EXPECT_EQ(form.JvCheckListBox1->Count(), searched.isEmpty() ? 0 : 1) << what;

        // Back in the window's controls, Esc is the window's again.
        press(Qt::Key_Escape);
        EXPECT_TRUE(form.Edit1->text().isEmpty()) << what;
        EXPECT_EQ(ApplicationTerminated(), searched.isEmpty()) << what;
        ResetApplicationTerminated();
    }
}

} // namespace
