// Esc: clears the search, or closes the window when the search is empty.
#include "frm_cis.h"

#include "labelededit.h"

void TForm_CIS::FormKeyPress(QChar& Key) {
    if (Key != QChar(27))
        return;
    // A second Esc, the search field being empty, closes the window with its
    // settings written. A failed write leaves the handler at once and
    // everything as it was; otherwise the window goes once this handler has
    // returned, cleared.
    if (Edit1->text().isEmpty())
        Close();

    Edit1->setText(QString());
    JvCheckListBox1->Clear();
    // Every labelled field of the window, in the order of its definition;
    // the change handler of a field runs only when it held text.
    const QList<TLabeledEdit*> fields = findChildren<TLabeledEdit*>();
    for (TLabeledEdit* field : fields)
        field->setText(QString());
    img_YES->hide();
    img_NO->hide();
    Edit1->setFocus();
}
