// The search of the base by part of a product name.
#include "frm_cis.h"

void TForm_CIS::btn_SEARCHClick() {}
