// The import of a CIS file dropped onto the window.
#include "frm_cis.h"

void TForm_CIS::JvDragDrop1Drop(const QPoint& Pos, const QStringList& Value) {
    (void)Pos;
    (void)Value;
}
