#include "frm_cis.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TForm_CIS form;
    form.show();
    return app.exec();
}
