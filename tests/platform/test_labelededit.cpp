#include "drag_and_drop.h"
#include "labelededit.h"
#include "qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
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

namespace {
// The field's own menu, open: its entry whose text starts with `entry`
// ("&Paste"), clicked as a person clicks it.
void ClickMenuEntry(const QString& entry) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no menu open";
    for (QAction* action : menu->actions()) {
        if (action->text().startsWith(entry)) {
            ASSERT_TRUE(action->isEnabled());
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return;
        }
    }
    FAIL() << "no entry " << entry.toStdString();
}

// Drags a text from another program onto the window at `at` and drops it.
bool DropText(QWidget& window, const QPoint& at, const QString& text) {
    QMimeData data;
    data.setText(text);
    return DragAndDrop(&window, at, &data);
}
} // namespace

// A one-line field holds one line: a text pasted or dropped into it keeps
// only what stands before its first line break (CR or LF), in place of the
// selection or at the cursor; the rest of that text is dropped, and the
// field's own text around it stays. Tabs and every other character stay.
TEST_F(EditFocus, APastedOrDroppedTextKeepsOnlyWhatStandsBeforeItsFirstLineBreak) {
    const QString name = field->text(); // "ANASTROZOLE ACCORD 1 mg"
    const struct {
        const char* in;
        const char* kept;
    } texts[] = {
        {"doliprane\n", "doliprane"},
        {"gélule\r\n", "gélule"},
        {"DOLIPRANE\nCODOLIPRANE", "DOLIPRANE"},
        {"a\tb\rc\nd", "a\tb"},
        {"\r\nsuite", ""},
        {"sans fin de ligne", "sans fin de ligne"},
    };
    // How the text comes in, and where: in place of "ACCORD 1 mg", or before
    // the whole name.
    const struct {
        const char* how;
        bool replacesTheEnd;
        std::function<void(const QString&)> bringIn;
    } ways[] = {
        {"Ctrl+V", true,
         [&](const QString& text) {
             QGuiApplication::clipboard()->setText(text);
             selectTheEnd();
             key(Qt::Key_V, Qt::ControlModifier);
         }},
        {"Shift+Insert", false,
         [&](const QString& text) {
             QGuiApplication::clipboard()->setText(text);
             click(field, at(0));
             key(Qt::Key_Insert, Qt::ShiftModifier);
         }},
        {"the field's menu", true,
         [&](const QString& text) {
             QGuiApplication::clipboard()->setText(text);
             selectTheEnd();
             QTimer::singleShot(50, [] { ClickMenuEntry(QStringLiteral("&Paste")); });
             QTest::mouseClick(window.windowHandle(), Qt::RightButton, {},
                               field->mapTo(&window, at(12)));
             for (int i = 0; i < 200 && QApplication::activePopupWidget(); ++i)
                 QTest::qWait(10);
             ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
         }},
        {"a drop from another program", false,
         [&](const QString& text) {
             ASSERT_TRUE(DropText(window, field->mapTo(&window, at(0)), text));
         }},
    };
    for (const auto& way : ways) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(way.how) + ": " + t.in);
            field->setText(name);
            const QString kept = QString::fromUtf8(t.kept);
            way.bringIn(QString::fromUtf8(t.in));
            const QString before = way.replacesTheEnd ? name.left(12) : QString();
            const QString after = way.replacesTheEnd ? QString() : name;
            EXPECT_EQ(field->text(), before + kept + after);
            EXPECT_EQ(field->cursorPosition(), (before + kept).size());
        }
    }
}

// In a field whose letters become capitals, the kept line does too.
TEST_F(EditFocus, AnUpperCaseFieldKeepsThePastedFirstLineInCapitals) {
    field->setCharCase(TEdit::ecUpperCase);
    field->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("doliprane\nsuite"));
    click(field);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("DOLIPRANE"));
}

// What the program writes into a field stays as it is written, line breaks
// and all; only the person's text is cut, not the program's around it.
TEST_F(EditFocus, TheProgramsOwnTextKeepsItsLineBreaks) {
    field->setText(QStringLiteral("A\nB"));
    EXPECT_EQ(field->text(), QStringLiteral("A\nB"));
    field->end(false);
    key(Qt::Key_X);
    EXPECT_EQ(field->text(), QStringLiteral("A\nBx"));
    QGuiApplication::clipboard()->setText(QStringLiteral("y\nz"));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("A\nBxy"));
    field->setCursorPosition(1);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("Ay\nBxy"));
}
