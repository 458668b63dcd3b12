// Esc: clears the search, or closes the window when the search is empty.
#include "frm_cis.h"

void TForm_CIS::FormKeyPress(QChar& Key) {
    (void)Key;
}
