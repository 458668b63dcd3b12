#include "frm_cis.h"

TForm_CIS::TForm_CIS(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form_CIS"));
    setWindowTitle(QStringLiteral("Pharvela - Corvanel 2015 ***{:-"));
    resize(686, 443);
}
