// The import of a CIS file dropped onto the window.
#include "frm_cis.h"

#include "dialogs.h"
#include "kv32_ini.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

// The hourglass over every window of the application from its creation to
// Restore, or to its end on any other way out.
class TBusyCursor {
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { Restore(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

    void Restore() {
        if (m_on) {
            m_on = false;
            QGuiApplication::restoreOverrideCursor();
        }
    }

private:
    bool m_on = true;
};

QString Lines(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n"));
}

// Asks whether the dropped file is to become the base.
bool ConfirmLoad(const QString& path) {
    TDialogRequest request;
    request.type = TMsgDlgType::mtConfirmation;
    request.caption = QStringLiteral("Confirmer");
    request.text = Lines({
        QStringLiteral("Charger le fichier ?"),
        QString(),
        path,
        QString(),
        QStringLiteral("Le Chargement complet de près de 30.000 médicaments peut prendre quelques "
                       "petites secondes, merci de patienter ..."),
    });
    request.buttons = {{QStringLiteral("OK"), mrOk}, {QStringLiteral("Annuler"), mrCancel}};
    request.defaultIndex = 0;
    request.escapeResult = mrCancel;
    return ShowDialog(request) != mrCancel;
}

void InformLoaded(int lineCount) {
    TDialogRequest request;
    request.type = TMsgDlgType::mtInformation;
    request.caption = QStringLiteral("Informations");
    request.text = Lines({
        QStringLiteral("Le fichier \"CIS.TXT\" a été correctement chargé"),
        QString(),
        QStringLiteral("Il comporte %1 entrée(s)").arg(lineCount),
        QString(),
        QStringLiteral("Une copie en sera conservée à côté du programme, vous pouvez supprimer le "
                       "fichier CIS.TXT déposé"),
        QString(),
        QStringLiteral("Vous pouvez commencer la recherche ..."),
    });
    request.buttons = {{QStringLiteral("OK"), mrOk}};
    request.defaultIndex = 0;
    request.escapeResult = mrOk;
    ShowDialog(request);
}

} // namespace

void TForm_CIS::JvDragDrop1Drop(const QPoint& Pos, const QStringList& Value) {
    (void)Pos;
    if (Value.isEmpty())
        return;
    TBusyCursor busy;
    // Only the first dropped item counts.
    const QString path = Value.front();
    if (!ConfirmLoad(path))
        return;

    // The file is read before anything changes: a path that cannot be read
    // (a folder, a file gone meanwhile) raises its error and leaves the base
    // in use, CisFilePath, the status bar and the program's folder as they
    // were.
    Base = TCisBase::FromFile(path);
    CisFilePath = path;
    // A copy beside the program, under the file's own name, replacing an
    // older one; where names are case-sensitive, the older one may be spelt
    // otherwise ("cis.txt" for a dropped "CIS.TXT"): it is replaced under its
    // own name, the one that start-up looks for. A copy that fails (a file
    // dropped from the program's own folder, a folder that cannot be
    // written) is not reported.
    FileCopy(CisFilePath,
             FolderFileIgnoringCase(GetAppFolder(), QFileInfo(CisFilePath).fileName()));

    // What waited during the load runs now, with the new base in place.
    QCoreApplication::processEvents();
    busy.Restore();

    ShowBaseCount();
    ShowBaseDate(CisFilePath);
    InformLoaded(Base.Count());
    Edit1->setFocus();
}
