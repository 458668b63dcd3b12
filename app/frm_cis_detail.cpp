// The product detail view: the chosen result's fields, lamps and pictures,
// and copying the product's name.
#include "frm_cis.h"

#include "jvchecklistbox.h"
#include "jvled.h"
#include "labelededit.h"

namespace {
// A line is shown when it has at least this many fields.
constexpr qsizetype kShownFieldCount = 9;

// Writes the text into the field only when it differs from the field's
// own, so that the field's change handler runs only on a real change (and
// the field's cursor and selection stay put otherwise).
void WriteField(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}
} // namespace

// Shows the result list's current line: its first eight fields in the eight
// product fields, in order, each field's change handler running before the
// next field is written, then the name in the caption. The fields come from
// the line's base line, cut at its tabs, so that a ";" inside a field (the
// routes, the holders) stays in it. A line listed without its base line is
// cut at its ";". A line of fewer than nine fields changes nothing.
void TForm_CIS::JvCheckListBox1Click() {
    // No current line (an empty list): the list's index error, and nothing
    // changes.
    const QString resultLine = JvCheckListBox1->CurrentItem();
    const QString baseLine = JvCheckListBox1->Payload(JvCheckListBox1->ItemIndex());
    const QStringList fields =
        baseLine.isEmpty() ? resultLine.split(QLatin1Char(';')) : LineFields(baseLine);
    if (fields.size() < kShownFieldCount)
        return;
    WriteField(Edit_CIP, fields[0]);
    WriteField(Edit_NOM, fields[1]);
    WriteField(edit_FORME, fields[2]);
    WriteField(EDIT_VOIE, fields[3]);
    WriteField(edit_AUTORISATION, fields[4]);
    WriteField(edit_PROCEDURE, fields[5]);
    WriteField(EDIT_commecialise, fields[6]);
    WriteField(edit_NUM, fields[7]);
    setWindowTitle(Edit_NOM->text());
}

// The authorisation lamp is lit while the field holds "Autorisation active",
// exactly as written.
void TForm_CIS::edit_AUTORISATIONChange() {
    JvLED_AUT->setStatus(edit_AUTORISATION->text().contains(QStringLiteral("Autorisation active")));
}

// The marketing lamp is lit, and the "OK" picture shown, unless the field
// holds "Non commercialisée"; otherwise the lamp is unlit and the cross
// picture shown.
void TForm_CIS::EDIT_commecialiseChange() {
    JvLED_COMM->setStatus(!IsNotMarketed(EDIT_commecialise->text()));
    img_YES->setVisible(JvLED_COMM->Status());
    img_NO->setVisible(!JvLED_COMM->Status());
}

// Copies the NOM field's selected text; with nothing selected the clipboard
// keeps what it held.
void TForm_CIS::btn_copyClick() {
    Edit_NOM->copy();
}

void TForm_CIS::CopierleNom1Click() {
    btn_copy->click();
}
