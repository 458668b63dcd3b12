// The product detail view: the chosen result's fields, lamps and pictures,
// and copying the product's name.
#include "frm_cis.h"

void TForm_CIS::JvCheckListBox1Click() {}

void TForm_CIS::edit_AUTORISATIONChange() {}

void TForm_CIS::EDIT_commecialiseChange() {}

void TForm_CIS::btn_copyClick() {}

void TForm_CIS::CopierleNom1Click() {}
