// The main window as its definition leaves it, read from the live window.
#include "frm_cis.h"
#include "gauge.h"
#include "geometry_printers.h"
#include "jvchecklistbox.h"
#include "jvdragdrop.h"
#include "jvled.h"
#include "labelededit.h"
#include "qt_printers.h"
#include "statusbar.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// The doubled quote is part of the expected text and is compared as it stands.
const QString SearchHint =
    QStringLiteral("Entrez tout ou partie d''un nom de médicament sans accent");

// The parent a control of the window shows in: the client area stands for
// the window itself.
QString parentName(const TForm_CIS& form, const QWidget* w) {
    // Controls placed on the window sit in its central widget. That parent is reported as
    // "Form_CIS" so the table can name the window itself.
    const QWidget* parent = w->parentWidget();
    if (parent == form.centralWidget())
        return QStringLiteral("Form_CIS");
    return parent->objectName();
}
} // namespace

// Checks the top-level window: name, first title, Tahoma 8-point regular font, MainMenu1 as its
// menu bar, and a title bar offering only a close box.
TEST(FormDefinition, TheWindowsSettings) {
    TForm_CIS form;
    EXPECT_EQ(form.objectName(), QStringLiteral("Form_CIS"));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Pharvela - Corvanel 2015 ***{:-"));
    EXPECT_EQ(form.font().family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(form.font().pointSize(), 8);
    EXPECT_FALSE(form.font().bold());
    EXPECT_EQ(form.menuBar(), form.MainMenu1);
    // A title bar with the close box only.
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(form.windowType(), Qt::Window);
}

// Each row gives a control's object name, the exact class name its meta-object reports, its
// parent's name, and the member the form exposes for it.
TEST(FormDefinition, EveryControlUnderItsNameInItsParent) {
    TForm_CIS form;
    struct Row {
        const char* name;
        const char* className;
        const char* parent;
        QWidget* member;
    } rows[] = {
        {"ListBox1", "QWidget", "Form_CIS", form.ListBox1},
        {"Panel3", "QFrame", "Form_CIS", form.Panel3},
        {"Image1", "QLabel", "Panel3", form.Image1},
        {"GroupBox1", "QGroupBox", "Panel3", form.GroupBox1},
        {"Edit1", "TEdit", "GroupBox1", form.Edit1},
        {"btn_SEARCH", "QPushButton", "GroupBox1", form.btn_SEARCH},
        {"btn_close", "QPushButton", "GroupBox1", form.btn_close},
        {"JvCheckListBox1", "TJvCheckListBox", "Form_CIS", form.JvCheckListBox1},
        {"Gauge1", "TGauge", "Form_CIS", form.Gauge1},
        {"panel_edit", "QFrame", "Form_CIS", form.panel_edit},
        {"Edit_CIP", "TLabeledEdit", "panel_edit", form.Edit_CIP},
        {"Edit_NOM", "TLabeledEdit", "panel_edit", form.Edit_NOM},
        {"EDIT_VOIE", "TLabeledEdit", "panel_edit", form.EDIT_VOIE},
        {"EDIT_commecialise", "TLabeledEdit", "panel_edit", form.EDIT_commecialise},
        {"edit_AUTORISATION", "TLabeledEdit", "panel_edit", form.edit_AUTORISATION},
        {"edit_PROCEDURE", "TLabeledEdit", "panel_edit", form.edit_PROCEDURE},
        {"edit_FORME", "TLabeledEdit", "panel_edit", form.edit_FORME},
        {"edit_NUM", "TLabeledEdit", "panel_edit", form.edit_NUM},
        {"JvLED_AUT", "TJvLED", "panel_edit", form.JvLED_AUT},
        {"JvLED_COMM", "TJvLED", "panel_edit", form.JvLED_COMM},
        {"btn_copy", "QPushButton", "panel_edit", form.btn_copy},
        {"Panel2", "QWidget", "panel_edit", form.Panel2},
        {"img_NO", "QLabel", "Panel2", form.img_NO},
        {"img_YES", "QLabel", "Panel2", form.img_YES},
        {"panel_btn", "QFrame", "Form_CIS", form.panel_btn},
        {"btn_Extrait", "QPushButton", "panel_btn", form.btn_Extrait},
        {"btn_VIDAL", "QPushButton", "panel_btn", form.btn_VIDAL},
        {"StatusBar1", "TStatusBar", "Form_CIS", form.StatusBar1},
    };
    for (const Row& row : rows) {
        auto* found = form.findChild<QWidget*>(QString::fromLatin1(row.name));
        // ASSERT stops the test here, because the lines below dereference found.
        ASSERT_NE(found, nullptr) << row.name;
        EXPECT_EQ(found, row.member) << row.name;
        // className() gives the most derived class that declares Q_OBJECT. "QWidget" and "QFrame"
        // rows therefore expect plain Qt objects under those names.
        EXPECT_STREQ(found->metaObject()->className(), row.className) << row.name;
        EXPECT_EQ(parentName(form, found), QString::fromLatin1(row.parent)) << row.name;
    }
    // The window's own children from top to bottom, in the definition's order.
    QStringList order;
    // children() keeps creation order, so this list shows the order the window builds its direct
    // controls. Layouts and other non-widget children are skipped.
    for (QObject* child : form.centralWidget()->children())
        if (child->isWidgetType())
            order << child->objectName();
    EXPECT_EQ(order, (QStringList{"ListBox1", "Panel3", "JvCheckListBox1", "Gauge1", "panel_edit",
                                  "panel_btn", "StatusBar1"}));
}

// Checks the search group box, the search field and the two buttons beside it, along with the logo
// and the hidden list.
TEST(FormDefinition, TheSearchArea) {
    TForm_CIS form;
    EXPECT_EQ(form.GroupBox1->title(), SearchHint);
    EXPECT_EQ(form.GroupBox1->toolTip(), SearchHint);
    EXPECT_TRUE(form.GroupBox1->font().bold());
    EXPECT_EQ(form.Edit1->toolTip(), SearchHint);
    // Geometry is compared exactly, in pixels relative to the group box.
    EXPECT_EQ(form.Edit1->geometry(), QRect(6, 35, 195, 24));
    EXPECT_EQ(form.Edit1->font().pointSize(), 10);
    EXPECT_TRUE(form.Edit1->font().bold());
    // The search field upper-cases what is typed, which is why typing "a" in the events tests
    // shows "A".
    EXPECT_EQ(form.Edit1->CharCase(), TEdit::ecUpperCase);
    EXPECT_TRUE(form.Edit1->text().isEmpty());
    EXPECT_EQ(form.btn_SEARCH->text(), QStringLiteral("Rechercher"));
    // btn_SEARCH is both Qt's default button and the form's DefaultButton(); the Enter tests in
    // the events file rely on this.
    EXPECT_TRUE(form.btn_SEARCH->isDefault());
    EXPECT_EQ(form.DefaultButton(), form.btn_SEARCH);
    EXPECT_TRUE(form.btn_SEARCH->font().bold()); // the group's font
    EXPECT_EQ(form.btn_close->text(), QStringLiteral("&Fermer"));
    EXPECT_TRUE(form.btn_close->font().bold());
    EXPECT_FALSE(form.btn_close->isDefault());
    EXPECT_FALSE(form.btn_SEARCH->icon().isNull());
    EXPECT_FALSE(form.btn_close->icon().isNull());
    // ASSERT first, since comparing the size of a null pixmap would prove nothing.
    ASSERT_FALSE(form.Image1->pixmap().isNull());
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(233, 80));
    EXPECT_TRUE(form.ListBox1->isHidden());
}

// The result list starts empty with extended selection and uniform rows. The gauge starts hidden
// at 0, in bold 8-point text drawn in blue.
TEST(FormDefinition, TheResultListAndTheGauge) {
    TForm_CIS form;
    EXPECT_EQ(form.JvCheckListBox1->toolTip(), QStringLiteral("[ X Coché = Commercialisé ]"));
    EXPECT_EQ(form.JvCheckListBox1->Count(), 0);
    EXPECT_EQ(form.JvCheckListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(form.JvCheckListBox1->uniformItemSizes());
    EXPECT_TRUE(form.Gauge1->isHidden());
    EXPECT_EQ(form.Gauge1->Progress(), 0);
    EXPECT_TRUE(form.Gauge1->font().bold());
    EXPECT_EQ(form.Gauge1->font().pointSize(), 8);
    EXPECT_EQ(form.Gauge1->ForeColor(), QColor(Qt::blue));
}

// Each row gives a labelled field, its label caption, its exact geometry and whether its font is
// bold.
TEST(FormDefinition, TheProductArea) {
    TForm_CIS form;
    struct Field {
        TLabeledEdit* edit;
        const char* label;
        QRect geometry;
        bool bold;
    } fields[] = {
        {form.Edit_NOM, "NOM", {16, 17, 393, 21}, true},
        {form.edit_PROCEDURE, "PROCEDURE", {415, 17, 130, 21}, false},
        {form.edit_FORME, "FORME", {16, 56, 290, 21}, true},
        {form.EDIT_VOIE, "VOIE ADMIN.", {312, 56, 97, 21}, true},
        {form.edit_AUTORISATION, "AUTORISATION", {415, 56, 130, 21}, false},
        {form.Edit_CIP, "CODE CIS", {16, 92, 57, 21}, false},
        {form.edit_NUM, "REFERENCE", {312, 100, 97, 21}, false},
        {form.EDIT_commecialise, "COMMERCIALISE", {415, 100, 130, 21}, false},
    };
    for (const Field& f : fields) {
        const QString name = f.edit->objectName();
        // The caption belongs to the separate label returned by EditLabel(), not to the field
        // itself.
        EXPECT_EQ(f.edit->EditLabel()->text(), QString::fromLatin1(f.label)) << name.toStdString();
        EXPECT_EQ(f.edit->geometry(), f.geometry) << name.toStdString();
        EXPECT_EQ(f.edit->font().bold(), f.bold) << name.toStdString();
        EXPECT_TRUE(f.edit->text().isEmpty()) << name.toStdString();
        EXPECT_FALSE(f.edit->isReadOnly()) << name.toStdString();
        // The label is a sibling of its field inside panel_edit, not a child of the field.
        EXPECT_EQ(f.edit->EditLabel()->parentWidget(), form.panel_edit);
        // QRect::bottom() is top + height - 1, so bottom() + 1 is the first row under the label.
        // The field must start 3 pixels lower: for Edit_NOM at top 17, the label's bottom must be
        // 13.
        EXPECT_EQ(f.edit->EditLabel()->geometry().bottom() + 1 + 3, f.geometry.top())
            << name.toStdString();
        // Each label starts at the same x as its field.
        EXPECT_EQ(f.edit->EditLabel()->x(), f.geometry.left());
    }
    // The window holds its labelled fields in this order.
    QStringList order;
    // findChildren order is the order fields() uses in the Esc tests. It is also the order their
    // change handlers run there: Edit_CIP, then EDIT_commecialise, then edit_AUTORISATION.
    for (TLabeledEdit* edit : form.findChildren<TLabeledEdit*>())
        order << edit->objectName();
    EXPECT_EQ(order,
              (QStringList{"Edit_CIP", "Edit_NOM", "EDIT_VOIE", "EDIT_commecialise",
                           "edit_AUTORISATION", "edit_PROCEDURE", "edit_FORME", "edit_NUM"}));

    // Each lamp starts at x 545, which is 415 + 130, the right edge of the AUTORISATION and
    // COMMERCIALISE fields. The lamps sit level with those fields at y 57 and 102.
    EXPECT_EQ(form.JvLED_AUT->geometry(), QRect(545, 57, 17, 17));
    EXPECT_EQ(form.JvLED_COMM->geometry(), QRect(545, 102, 17, 17));
    // Both lamps start on. When on they are pure green; when off, pure red.
    EXPECT_TRUE(form.JvLED_AUT->Status());
    EXPECT_TRUE(form.JvLED_COMM->Status());
    EXPECT_EQ(form.JvLED_AUT->ColorOn(), QColor(0, 255, 0));
    EXPECT_EQ(form.JvLED_AUT->ColorOff(), QColor(255, 0, 0));

    // The button spans x 389 to 408. Edit_NOM spans 16 + 393 = 409 pixels, so the button covers
    // the right end of the NOM field.
    EXPECT_EQ(form.btn_copy->geometry(), QRect(389, 17, 20, 21));
    EXPECT_TRUE(form.btn_copy->text().isEmpty());
    EXPECT_EQ(form.btn_copy->toolTip(), QStringLiteral("Copier"));
    EXPECT_TRUE(form.btn_copy->isEnabled());
    EXPECT_FALSE(form.btn_copy->icon().isNull());
    // In front of the NOM field.
    const QObjectList& siblings = form.panel_edit->children();
    // A later sibling is drawn above an earlier one. Coming after Edit_NOM keeps the button
    // visible over the field.
    EXPECT_GT(siblings.indexOf(form.btn_copy), siblings.indexOf(form.Edit_NOM));

    // Both pictures start hidden, each holding a 128 by 128 image drawn centred.
    for (QLabel* picture : {form.img_YES, form.img_NO}) {
        EXPECT_TRUE(picture->isHidden());
        ASSERT_FALSE(picture->pixmap().isNull());
        EXPECT_EQ(picture->pixmap().size(), QSize(128, 128));
        EXPECT_EQ(picture->alignment(), Qt::AlignCenter);
    }
}

// Checks the two link buttons, which start disabled with their icons, and a status bar with four
// empty panels and a size grip.
TEST(FormDefinition, TheLinkAreaAndTheStatusBar) {
    TForm_CIS form;
    EXPECT_EQ(form.btn_Extrait->text(),
              QStringLiteral("Consulter Extrait / Notice / RCP sur le site de l'Agence Nationale "
                             "de Sécurité du Médicament"));
    EXPECT_TRUE(form.btn_Extrait->font().bold());
    EXPECT_FALSE(form.btn_Extrait->isEnabled());
    EXPECT_EQ(form.btn_VIDAL->text(), QStringLiteral("Vidal"));
    EXPECT_FALSE(form.btn_VIDAL->isEnabled());
    EXPECT_FALSE(form.btn_Extrait->icon().isNull());
    EXPECT_FALSE(form.btn_VIDAL->icon().isNull());
    // ASSERT first, because the loop reads panels 0 to 3.
    ASSERT_EQ(form.StatusBar1->PanelCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(form.StatusBar1->PanelText(i).isEmpty()) << i;
    EXPECT_TRUE(form.StatusBar1->SizeGrip());
}

// The menu bar holds exactly two menus, Fichier then Editer. Fihcier1 is the member name as
// declared.
TEST(FormDefinition, TheMenuAndTheActions) {
    TForm_CIS form;
    const QList<QAction*> bar = form.MainMenu1->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->menu(), form.Fihcier1);
    EXPECT_EQ(bar[1]->menu(), form.Editer1);
    EXPECT_EQ(form.Fihcier1->title(), QStringLiteral("Fichier"));
    EXPECT_EQ(form.Editer1->title(), QStringLiteral("Editer"));

    struct Entry {
        QAction* action;
        const char* name;
        // A null caption marks a separator; an empty shortcut string means the entry has none.
        const char* caption; // nullptr: a separator
        const char* shortcut;
    } file[] = {
        {form.PAgedetlchragemntdelANSM1, "PAgedetlchragemntdelANSM1",
         "Page de téléchargement de l'ANSM", ""},
        {form.mnu_DOWNLOAD, "mnu_DOWNLOAD", "Télécharger \"CIS.TXT\" en un seul CLIC!", ""},
        {form.N2, "N2", nullptr, ""},
        {form.DGSUrgent1, "DGSUrgent1", "DGS Urgent", ""},
        {form.N1, "N1", nullptr, ""},
        {form.Quitter1, "Quitter1", "&Quitter", "Ctrl+Q"},
    };
    const QList<QAction*> fileActions = form.Fihcier1->actions();
    ASSERT_EQ(fileActions.size(), 6);
    for (int i = 0; i < 6; ++i) {
        const Entry& e = file[i];
        EXPECT_EQ(fileActions[i], e.action) << e.name;
        EXPECT_EQ(e.action->objectName(), QString::fromLatin1(e.name));
        // An entry is a separator exactly when its caption is null.
        EXPECT_EQ(e.action->isSeparator(), e.caption == nullptr) << e.name;
        if (e.caption) {
            EXPECT_EQ(e.action->text(), QString::fromUtf8(e.caption)) << e.name;
        }
        // QKeySequence("") is empty, so entries listed with "" must carry no shortcut at all.
        EXPECT_EQ(e.action->shortcut(), QKeySequence(QString::fromLatin1(e.shortcut))) << e.name;
    }
    // Ctrl+Q is checked again as a key combination, independent of how the string form is parsed.
    EXPECT_EQ(form.Quitter1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The Editer menu holds only the copy entry. Its Ctrl+C is the shortcut the events tests
    // expect to win over a focused field.
    ASSERT_EQ(form.Editer1->actions(), QList<QAction*>{form.CopierleNom1});
    EXPECT_EQ(form.CopierleNom1->text(), QStringLiteral("Copier le Nom"));
    EXPECT_EQ(form.CopierleNom1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));

    // The two actions are tied to no control, menu entry or shortcut.
    for (QAction* action : {form.INI_GET, form.INI_SAVE}) {
        // These actions have their object name as text, are enabled, and have no shortcut.
        EXPECT_EQ(action->text(), action->objectName());
        EXPECT_TRUE(action->associatedObjects().isEmpty()) << action->text().toStdString();
        EXPECT_TRUE(action->shortcut().isEmpty());
        EXPECT_TRUE(action->isEnabled());
    }
}

// File drops are handled by JvDragDrop1 on the window. Every line edit refuses drops, so a file
// dropped over a field is not taken in by that field as text.
TEST(FormDefinition, FileDropsGoToTheWindow) {
    TForm_CIS form;
    ASSERT_NE(form.JvDragDrop1, nullptr);
    EXPECT_EQ(form.JvDragDrop1->objectName(), QStringLiteral("JvDragDrop1"));
    EXPECT_EQ(form.JvDragDrop1->DropTarget(), &form);
    EXPECT_TRUE(form.JvDragDrop1->AcceptDrag());
    EXPECT_TRUE(form.acceptDrops());
    for (QLineEdit* edit : form.findChildren<QLineEdit*>())
        EXPECT_FALSE(edit->acceptDrops()) << edit->objectName().toStdString();
}
