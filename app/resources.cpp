#include "resources.h"

#include <QFont>

static void initResources() {
    Q_INIT_RESOURCE(frm_pictures);
    Q_INIT_RESOURCE(styles);
}

// The windows' definitions name Windows fonts. Where they are missing, the
// stand-ins of the same line height and about the same width keep the
// captions within their controls.
static void substituteFonts() {
    const QStringList standIns = {QStringLiteral("DejaVu Sans Condensed"),
                                  QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("Tahoma"), standIns);
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), standIns);
}

void InitFormResources() {
    static const bool done = (initResources(), substituteFonts(), true);
    (void)done;
}

QIcon ProgramIcon() {
    InitFormResources();
    QIcon icon;
    for (int size : {48, 32, 24, 16})
        icon.addFile(QStringLiteral(":/forms/cisbrowser_%1.png").arg(size), QSize(size, size));
    return icon;
}
