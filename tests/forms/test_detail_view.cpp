// The product detail view: a result's fields, the caption, the lamps and
// pictures, and copying the name.
#include "application.h"
#include "cis_file.h"
#include "frm_cis.h"
#include "jvchecklistbox.h"
#include "jvled.h"
#include "labelededit.h"
#include "program_folder.h"
#include "qt_printers.h"
#include "stylemanager.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {
// The eight shown fields plus the rest of a CIS line.
QStringList product(const QString& code, const QString& name, const QString& routes,
                    const QString& authorisation, const QString& marketing) {
    // Twelve fields in the order the detail view reads them; shownFields compares against the
    // first eight.
    return {code,
            name,
            QStringLiteral("comprimé"),
            routes,
            authorisation,
            QStringLiteral("Procédure nationale"),
            marketing,
            QStringLiteral("16/03/2011"),
            QString(),
            QString(),
            QStringLiteral(" LABO"),
            QStringLiteral("Non")};
}
// An authorised, marketed product: both lamps end up lit for it and the YES picture shows.
QStringList marketed(const QString& code, const QString& name) {
    return product(code, name, QStringLiteral("orale"), QStringLiteral("Autorisation active"),
                   QStringLiteral("Commercialisée"));
}
QString tabbed(const QStringList& fields) {
    return fields.join(QLatin1Char('\t'));
}

// form is declared after dialogs, so the window is destroyed first, while the recorder's hook is
// still installed to answer any box shown on closing.
class DetailView : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<TForm_CIS>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // The caption the window starts with, which a line too short to show leaves in place.
        definedCaption = form->windowTitle();
    }
    // Lists base lines as the search does: each result line carries its base
    // line.
    void list(const QStringList& baseLines) {
        QStringList results;
        for (const QString& line : baseLines)
            results << ResultLine(line);
        form->JvCheckListBox1->SetItems(results, {}, {}, baseLines);
        // Runs pending events so the rows are laid out before clickRow asks for their rectangles.
        QCoreApplication::processEvents();
    }
    // The user clicks line `row`.
    void clickRow(int row) {
        TJvCheckListBox* box = form->JvCheckListBox1;
        // The click lands at the centre of the row's rectangle in the viewport, as a user's click
        // would.
        const QPoint at = box->visualRect(box->model()->index(row, 0)).center();
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
    }
    QStringList shownFields() const {
        return {form->Edit_CIP->text(),          form->Edit_NOM->text(),
                form->edit_FORME->text(),        form->EDIT_VOIE->text(),
                form->edit_AUTORISATION->text(), form->edit_PROCEDURE->text(),
                form->EDIT_commecialise->text(), form->edit_NUM->text()};
    }
    // Which picture shows: "YES", "NO" or "" (none).
    QString picture() const {
        // Both pictures shown at once counts as a failure; the function then still reports YES.
        EXPECT_FALSE(!form->img_YES->isHidden() && !form->img_NO->isHidden());
        return !form->img_YES->isHidden()  ? QStringLiteral("YES")
               : !form->img_NO->isHidden() ? QStringLiteral("NO")
                                           : QString();
    }

    DialogRecorder dialogs;
    std::unique_ptr<TForm_CIS> form;
    QString definedCaption;
};
} // namespace

TEST_F(DetailView, WhatALineShows) {
    struct Case {
        const char* what;
        QStringList fields;
        bool shown;
        bool authorised; // the authorisation lamp afterwards
        bool onMarket;   // the marketing lamp afterwards
    } cases[] = {
        {"8 fields", marketed("1", "HUIT").mid(0, 8), false, true, true},
        {"9 fields", marketed("2", "NEUF").mid(0, 9), true, true, true},
        {"12 fields", marketed("3", "DOUZE"), true, true, true},
        {"not marketed",
         product("4", "A", "orale", "Autorisation active", QStringLiteral("Non commercialisée")),
         true, true, false},
        {"not marketed, among other words",
         product("4", "A", "orale", "", QStringLiteral("Produit Non commercialisée ici")), true,
         true, false},
        {"in capitals",
         product("5", "A", "orale", "Autorisation active", QStringLiteral("NON COMMERCIALISÉE")),
         true, true, true},
        {"with a combining accent",
         product("6", "A", "orale", "Autorisation active",
                 QStringLiteral("Non commercialise\u0301e")),
         true, true, true},
        {"authorisation in lower case",
         product("7", "A", "orale", "autorisation active", "Commercialisée"), true, false, true},
        {"authorisation inside other words",
         product("8", "A", "orale", "xAutorisation activeé", "Commercialisée"), true, true, true},
        {"authorisation withdrawn",
         product("9", "A", "orale", "Autorisation abrogée", "Commercialisée"), true, false, true},
        {"routes and a name holding ';' and quotes",
         product("60538772", "ABIES; \"BOIRON\" 2CH", QStringLiteral("cutanée;orale;sublinguale"),
                 "Autorisation active", "Commercialisée"),
         true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp replaces the window with a new one and records its caption again, so each case
        // starts from the window's first state, lamps included.
        SetUp(); // a window as it starts
        list({tabbed(c.fields)});
        clickRow(0);
        // In the 8-field case nothing is shown: the fields stay eight empty strings and the
        // caption stays as defined, while both lamps stay lit as they start.
        if (c.shown) {
            EXPECT_EQ(shownFields(), c.fields.mid(0, 8));
            EXPECT_EQ(form->windowTitle(), c.fields[1]);
        } else {
            EXPECT_EQ(shownFields(), QStringList(8));
            EXPECT_EQ(form->windowTitle(), definedCaption);
        }
        EXPECT_EQ(form->JvLED_AUT->Status(), c.authorised);
        EXPECT_EQ(form->JvLED_COMM->Status(), c.onMarket);
        // A shown line gets YES when marketed and NO when not; a line that is not shown gets no
        // picture.
        EXPECT_EQ(picture(), !c.shown ? QString() : QString::fromLatin1(c.onMarket ? "YES" : "NO"));
        EXPECT_EQ(form->btn_Extrait->isEnabled(), c.shown);
        EXPECT_EQ(form->btn_VIDAL->isEnabled(), c.shown);
    }
    // No case may raise a box, not even the 8-field line that is not shown.
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST_F(DetailView, FieldsAreWrittenInOrderEachHandlerRunningBeforeTheNextWrite) {
    QStringList events;
    // Each field's textChanged records, at the moment it fires, whether the links are enabled and
    // the state of the two lamps.
    const auto watch = [&](QLineEdit* field) {
        QObject::connect(field, &QLineEdit::textChanged, form.get(), [&, field] {
            events << QStringLiteral("%1 links=%2 aut=%3 comm=%4")
                          .arg(field->objectName())
                          .arg(form->btn_Extrait->isEnabled())
                          .arg(form->JvLED_AUT->Status())
                          .arg(form->JvLED_COMM->Status());
        });
    };
    for (QLineEdit* field :
         {form->Edit_CIP, form->Edit_NOM, form->edit_FORME, form->EDIT_VOIE,
          form->edit_AUTORISATION, form->edit_PROCEDURE, form->EDIT_commecialise, form->edit_NUM})
        watch(field);
    list({tabbed(product("1", "A", "orale", "Retirée", "Non commercialisée"))});
    clickRow(0);
    // The links are already on at the first write. The authorisation lamp goes out only at
    // edit_AUTORISATION's write, and the marketing lamp only at EDIT_commecialise's.
    EXPECT_EQ(events, (QStringList{
                          "Edit_CIP links=1 aut=1 comm=1",
                          "Edit_NOM links=1 aut=1 comm=1",
                          "edit_FORME links=1 aut=1 comm=1",
                          "EDIT_VOIE links=1 aut=1 comm=1",
                          "edit_AUTORISATION links=1 aut=0 comm=1",
                          "edit_PROCEDURE links=1 aut=0 comm=1",
                          "EDIT_commecialise links=1 aut=0 comm=0",
                          "edit_NUM links=1 aut=0 comm=0",
                      }));
}

TEST_F(DetailView, OnlyRealChangesRunTheChangeHandlers) {
    const QString first = tabbed(marketed("1", "ALPHA"));
    list({first, first, tabbed(marketed("2", "BETA"))});
    clickRow(0);
    // The spies start after the first click, so they count only the writes made by later clicks.
    QSignalSpy code(form->Edit_CIP, &QLineEdit::textChanged);
    QSignalSpy authorisation(form->edit_AUTORISATION, &QLineEdit::textChanged);
    QSignalSpy marketing(form->EDIT_commecialise, &QLineEdit::textChanged);
    // The user's selection in the name stays as it was.
    form->Edit_NOM->setSelection(1, 3);
    clickRow(0);
    clickRow(1); // the same product on another line
    // The same texts again, from the same row or from a duplicate row, emit no textChanged on
    // these fields.
    EXPECT_EQ(code.count() + authorisation.count() + marketing.count(), 0);
    // Selection 1, 3 of ALPHA is LPH; rewriting the name would have lost it.
    EXPECT_EQ(form->Edit_NOM->selectedText(), QStringLiteral("LPH"));
    clickRow(2);
    // BETA's code differs, so there is one change. Its authorisation and marketing texts equal
    // ALPHA's, so those fields do not change.
    EXPECT_EQ(code.count(), 1);
    EXPECT_EQ(authorisation.count(), 0); // the same text
    EXPECT_EQ(marketing.count(), 0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("BETA"));
}

// With both lamp fields empty, neither lamp changes and no picture shows, even though the line is
// shown.
TEST_F(DetailView, AFirstProductWithEmptyLampFieldsLeavesTheLampsAsTheyStart) {
    list({tabbed(product("1", "A", "orale", "", ""))});
    clickRow(0);
    EXPECT_EQ(form->Edit_CIP->text(), QStringLiteral("1"));
    EXPECT_TRUE(form->JvLED_AUT->Status());
    EXPECT_TRUE(form->JvLED_COMM->Status());
    EXPECT_EQ(picture(), QString());
}

TEST_F(DetailView, TheLampsFollowTheUsersTyping) {
    form->EDIT_commecialise->setFocus();
    QTest::keyClicks(form->EDIT_commecialise, QStringLiteral("Non commercialis"));
    QTest::sendKeyEvent(QTest::Click, form->EDIT_commecialise, Qt::Key_Eacute, QStringLiteral("é"),
                        Qt::NoModifier);
    // 'Non commercialisé' without the final e does not yet match, so the lamp stays lit.
    EXPECT_TRUE(form->JvLED_COMM->Status());
    QTest::keyClicks(form->EDIT_commecialise, QStringLiteral("e"));
    // Now the text reads 'Non commercialisée': the lamp goes out and the NO picture shows.
    EXPECT_FALSE(form->JvLED_COMM->Status());
    EXPECT_EQ(picture(), QStringLiteral("NO"));
    QTest::keyClick(form->EDIT_commecialise, Qt::Key_Backspace);
    // Backspace takes the match away again, and the lamp and the YES picture come back.
    EXPECT_TRUE(form->JvLED_COMM->Status());
    EXPECT_EQ(picture(), QStringLiteral("YES"));

    form->edit_AUTORISATION->setFocus();
    QTest::keyClicks(form->edit_AUTORISATION, QStringLiteral("Autorisation activ"));
    // The authorisation lamp stays out until the field holds the whole of 'Autorisation active'.
    EXPECT_FALSE(form->JvLED_AUT->Status());
    QTest::keyClicks(form->edit_AUTORISATION, QStringLiteral("e"));
    EXPECT_TRUE(form->JvLED_AUT->Status());
}

TEST_F(DetailView, TheArrowKeysMoveTheShownProduct) {
    list({tabbed(marketed("1", "UN")), tabbed(marketed("2", "DEUX")),
          tabbed(marketed("3", "TROIS"))});
    clickRow(0);
    // The click left the focus in the list, so arrow keys sent to the window reach the list, and
    // each row change shows that product.
    ASSERT_TRUE(form->JvCheckListBox1->hasFocus());
    QTest::keyClick(form->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(form->Edit_NOM->text(), QStringLiteral("DEUX"));
    QTest::keyClick(form->windowHandle(), Qt::Key_Down);
    EXPECT_EQ(form->Edit_NOM->text(), QStringLiteral("TROIS"));
    QTest::keyClick(form->windowHandle(), Qt::Key_Up);
    EXPECT_EQ(form->Edit_NOM->text(), QStringLiteral("DEUX"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("DEUX"));
}

TEST_F(DetailView, ALineListedWithoutItsBaseLineIsCutAtItsSemicolons) {
    // Add puts in a line with no base line. The view splits it at ';' and shows the first eight
    // pieces, leaving out the ninth, 'x'.
    form->JvCheckListBox1->Add(QStringLiteral("1;NOM;f;v;Autorisation active;p;c;r;x"));
    clickRow(0);
    EXPECT_EQ(shownFields(),
              (QStringList{"1", "NOM", "f", "v", "Autorisation active", "p", "c", "r"}));
}

TEST_F(DetailView, AnEmptyResultListShowsTheListErrorAndChangesNothing) {
    list({tabbed(marketed("1", "ALPHA"))});
    clickRow(0);
    const QStringList before = shownFields();
    // After Clear the list has no current row, index -1, which the error text from the click
    // handler names.
    form->JvCheckListBox1->Clear();
    // As the search would call it, an error leaving it shown by the
    // application.
    RunShowingErrors([this] {
        form->JvCheckListBox1Click();
        return true;
    });
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Index de liste hors limites (-1)"));
    // The fields and caption still show ALPHA: the failing handler changed nothing before its
    // error.
    EXPECT_EQ(shownFields(), before);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ALPHA"));
}

TEST_F(DetailView, CopyingTakesTheNamesSelectionOnly) {
    list({tabbed(marketed("1", "ANASTROZOLE ACCORD 1 mg"))});
    clickRow(0);
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Nothing selected in the name: the clipboard keeps what it held, by the
    // button, the menu entry and Ctrl+C alike.
    clipboard->setText(QStringLiteral("avant"));
    form->Edit_NOM->deselect();
    QTest::mouseClick(form->btn_copy, Qt::LeftButton);
    form->CopierleNom1->trigger();
    QTest::keyClick(form->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    // With nothing selected, none of the three ways copies, so the clipboard still holds 'avant'.
    EXPECT_EQ(clipboard->text(), QStringLiteral("avant"));

    // Part of the name selected: that part only.
    form->Edit_NOM->setSelection(0, 11);
    QTest::mouseClick(form->btn_copy, Qt::LeftButton);
    // Positions 0 to 11 cover ANASTROZOLE.
    EXPECT_EQ(clipboard->text(), QStringLiteral("ANASTROZOLE"));

    // Ctrl+C in the search field copies the name's selection, not the
    // search text.
    form->Edit_NOM->setSelection(12, 6);
    form->Edit1->setText(QStringLiteral("recherche"));
    form->Edit1->setFocus();
    form->Edit1->selectAll();
    QTest::keyClick(form->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    // 12, 6 selects ACCORD. Ctrl+C copies the name's selection even though the focused search
    // field has a selection of its own.
    EXPECT_EQ(clipboard->text(), QStringLiteral("ACCORD"));

    // Tabbing into the name selects it whole; the menu entry copies it.
    form->Edit_NOM->deselect();
    // A Tab focus reason makes a line edit select all its text, so the menu entry copies the whole
    // name.
    form->Edit_NOM->setFocus(Qt::TabFocusReason);
    form->CopierleNom1->trigger();
    EXPECT_EQ(clipboard->text(), QStringLiteral("ANASTROZOLE ACCORD 1 mg"));
}

// The name selected as a person selects it, then copied as a person copies
// it: the focus has left the name by then, and its selection stays.
TEST_F(DetailView, CopyingAfterTheFocusLeftTheNameTakesItsSelection) {
    list({tabbed(marketed("1", "ANASTROZOLE ACCORD 1 mg"))});
    clickRow(0);
    ASSERT_EQ(QApplication::activeWindow(), form.get());
    QClipboard* clipboard = QGuiApplication::clipboard();
    TLabeledEdit* name = form->Edit_NOM;
    QWindow* window = form->windowHandle();
    // Points inside a child are mapped into the form, because clicks and keys are sent to the
    // window handle, as a person's are.
    auto at = [&](QWidget* w, QPoint p) { return w->mapTo(form.get(), p); };
    // Where, in the name, a click puts the cursor before `position`.
    auto before = [&](int position) {
        // Scans the name from its left edge, at mid height, for the first x whose cursor position
        // is `position`. Position 11 falls just after ANASTROZOLE.
        for (int x = 0; x < name->width(); ++x)
            if (name->cursorPositionAt(QPoint(x, name->height() / 2)) == position)
                return QPoint(x, name->height() / 2);
        ADD_FAILURE() << "no point for position " << position;
        return QPoint();
    };
    auto click = [&](QWidget* w, QPoint p = {}) {
        QTest::mouseClick(window, Qt::LeftButton, {}, at(w, p.isNull() ? w->rect().center() : p));
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window, k, modifiers);
    };

    // Four ways to select in the name, each run with each of four ways to copy: sixteen runs in
    // all.
    const struct {
        const char* how;
        std::function<void()> select;
        QString selected;
    } selections[] = {
        {"a drag over the first word",
         [&] {
             QTest::mousePress(window, Qt::LeftButton, {}, at(name, before(0)));
             QTest::mouseMove(window, at(name, before(11)));
             QTest::mouseRelease(window, Qt::LeftButton, {}, at(name, before(11)));
         },
         QStringLiteral("ANASTROZOLE")},
        {"a click before the second word, then Shift+End",
         [&] {
             click(name, before(12));
             key(Qt::Key_End, Qt::ShiftModifier);
         },
         QStringLiteral("ACCORD 1 mg")},
        {"Tab from the code into the name",
         [&] {
             click(form->Edit_CIP);
             key(Qt::Key_Tab);
         },
         QStringLiteral("ANASTROZOLE ACCORD 1 mg")},
        {"a click in the name, nothing selected",
         [&] { click(name, before(4)); },
         QString()},
    };
    const struct {
        const char* how;
        std::function<void()> copy;
        QWidget* focused;
    } copies[] = {
        {"a click on the copy button", [&] { click(form->btn_copy); }, form->btn_copy},
        {"Tab to the copy button, then Space",
         [&] {
             // At most twenty Tabs, so a focus chain that never reaches the button ends the loop
             // instead of hanging.
             for (int i = 0; i < 20 && !form->btn_copy->hasFocus(); ++i)
                 key(Qt::Key_Tab);
             key(Qt::Key_Space);
         },
         form->btn_copy},
        {"a click in the search field, then Ctrl+C",
         [&] {
             click(form->Edit1);
             key(Qt::Key_C, Qt::ControlModifier);
         },
         form->Edit1},
        {"a click in the result list, then the menu entry",
         [&] {
             clickRow(0);
             form->CopierleNom1->trigger();
         },
         form->JvCheckListBox1},
    };
    // The search field holds text of its own, so copying that text instead of the name would show
    // in the clipboard.
    form->Edit1->setText(QStringLiteral("RECHERCHE"));
    for (const auto& s : selections) {
        for (const auto& c : copies) {
            SCOPED_TRACE(std::string(s.how) + "; " + c.how);
            // Reset before each run so that an empty selection can be told apart: the clipboard
            // must then still read 'avant'.
            clipboard->setText(QStringLiteral("avant"));
            s.select();
            // Each selection must leave the focus in the name, with the expected text selected,
            // before copying starts.
            ASSERT_TRUE(name->hasFocus());
            ASSERT_EQ(name->selectedText(), s.selected);
            c.copy();
            EXPECT_TRUE(c.focused->hasFocus());
            EXPECT_EQ(clipboard->text(), s.selected.isEmpty() ? QStringLiteral("avant") : s.selected);
            // The copy moved the focus elsewhere, yet the name's selection is unchanged.
            EXPECT_EQ(name->selectedText(), s.selected);
        }
    }
}

// Under the program's style, the name's selection shows in the amethyst
// highlight while the name has the focus, and in the paler inactive one once
// the focus has gone to the copy button.
TEST_F(DetailView, UnderTheProgramsStyleAKeptSelectionShowsPaler) {
    // Clears the style sheet and restores the palette even when an assertion returns early, so
    // later tests run under the default look.
    struct StyleRestorer {
        QPalette palette = QApplication::palette();
        ~StyleRestorer() {
            qApp->setStyleSheet(QString());
            QApplication::setPalette(palette);
        }
    } restorer;
    ASSERT_TRUE(TStyleManager::TrySetStyle(QStringLiteral("Amethyst Kamri"), false));
    list({tabbed(marketed("1", "ANASTROZOLE ACCORD 1 mg"))});
    clickRow(0);
    QWindow* window = form->windowHandle();
    auto click = [&](QWidget* w) {
        QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(form.get(), w->rect().center()));
    };
    auto pixels = [](const QImage& image, QColor color) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == color;
        return n;
    };
    // The focused highlight and the paler inactive one, matched exactly against each grabbed
    // pixel.
    const QColor focused(0x8e, 0x5c, 0xc4), kept(0xd9, 0xc8, 0xec);

    click(form->Edit_CIP);
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(form->Edit_NOM->hasFocus());
    // grab renders the field as it shows now: at least one pixel must be the focused highlight and
    // none the kept one.
    QImage shown = form->Edit_NOM->grab().toImage();
    EXPECT_GT(pixels(shown, focused), 0);
    EXPECT_EQ(pixels(shown, kept), 0);

    // Clicking the button takes the focus without clearing the name's selection, so the highlight
    // must turn to the kept colour.
    click(form->btn_copy);
    ASSERT_EQ(form->Edit_NOM->selectedText(), QStringLiteral("ANASTROZOLE ACCORD 1 mg"));
    shown = form->Edit_NOM->grab().toImage();
    EXPECT_EQ(pixels(shown, focused), 0);
    EXPECT_GT(pixels(shown, kept), 0);
}

TEST_F(DetailView, TheCaptionShowsTheNameAsWritten) {
    list({tabbed(marketed("1", "SOLUTE [*] 5 % [*][*]"))});
    clickRow(0);
    // Qt reads '[*]' in a widget's window title as the place of the modified mark. The name must
    // reach the window handle's title with those characters as written.
    EXPECT_EQ(form->windowHandle()->title(), QStringLiteral("SOLUTE [*] 5 % [*][*]"));
}
