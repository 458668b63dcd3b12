// The search of the base by part of a product name.
#include "frm_cis.h"

#include "dialogs.h"
#include "kv32_ini.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The base is scanned in at most this many ranges, the gauge moving after
// each; a range holds at least kMinRangeLines lines, so that a small base
// is scanned in one go.
constexpr int kProgressSteps = 10;
constexpr int kMinRangeLines = 4096;

// The empty-base warning; true when the user chose to download the file.
bool AskForDownload() {
    TDialogRequest request;
    request.type = TMsgDlgType::mtWarning;
    request.caption = QStringLiteral("Avertissement");
    request.text =
        QStringList{
            QStringLiteral("BASE MEDICAMENTEUSE MANQUANTE !"),
            QString(),
            QStringLiteral("Cliquer sur \"Réessayer\" pour télécharger le fichier CIS"),
            QString(),
            QStringLiteral("Une fois téléchargé"),
            QStringLiteral("Déposer le fichier \"CIS.TXT\" sur le  programme pour l'intégrer"),
            QStringLiteral("Et relancer la recherche"),
        }
            .join(QStringLiteral("\r\n"));
    request.buttons = {{QStringLiteral("Annuler"), mrCancel},
                       {QStringLiteral("&Réessayer"), mrRetry}};
    request.defaultIndex = 1;
    request.escapeResult = mrCancel;
    return ShowDialog(request) != mrCancel;
}

// Hides the gauge however the search ends.
class TGaugeHider {
public:
    explicit TGaugeHider(QWidget* gauge) : m_gauge(gauge) {}
    ~TGaugeHider() { m_gauge->hide(); }
    TGaugeHider(const TGaugeHider&) = delete;
    TGaugeHider& operator=(const TGaugeHider&) = delete;

private:
    QWidget* m_gauge;
};

// Holds a control's painting off while it lives.
class TUpdatesOff {
public:
    explicit TUpdatesOff(QWidget* control) : m_control(control) {
        m_control->setUpdatesEnabled(false);
    }
    ~TUpdatesOff() { m_control->setUpdatesEnabled(true); }
    TUpdatesOff(const TUpdatesOff&) = delete;
    TUpdatesOff& operator=(const TUpdatesOff&) = delete;

private:
    QWidget* m_control;
};

} // namespace

void TForm_CIS::btn_SEARCHClick() {
    // A missing base: offer the agency's one-click download instead.
    if (Base.Count() == 0) {
        if (AskForDownload())
            mnu_DOWNLOAD->trigger();
        return;
    }
    // The text as the field holds it: blanks are searched for too.
    const QString text = Edit1->text();
    if (text.isEmpty()) {
        ShowMsg(QStringLiteral("Entrez tout ou partie d'un nom de médicament sans accent"));
        Edit1->setFocus();
        return;
    }

    const int count = Base.Count();
    Gauge1->setMinValue(0);
    Gauge1->setMaxValue(count - 1);
    Gauge1->setProgress(0);
    Gauge1->show();
    // The gauge takes its place and shows at once: the search holds the
    // event loop until it ends.
    ClientArea_layout->activate();
    Gauge1->repaint();
    const TGaugeHider hider(Gauge1);

    JvCheckListBox1->Clear();
    StatusBar1->SetPanelText(0, QString::number(count));
    StatusBar1->SetPanelText(1, QStringLiteral("0"));
    StatusBar1->SetPanelText(2, QStringLiteral("0"));

    // The scan, in a few ranges of lines; the gauge shows the first line of
    // the range being searched, then the last line. Panel 1 (the lines still
    // to search) reads "0" at the end, as it does now.
    QList<int> found;
    const int rangeLines = std::max(kMinRangeLines, (count + kProgressSteps - 1) / kProgressSteps);
    for (int first = 0; first < count; first += rangeLines) {
        Gauge1->setProgress(first);
        Base.Find(text, first, first + std::min(rangeLines, count - first), found);
    }
    Gauge1->setProgress(count - 1);
    StatusBar1->SetPanelText(2, QString::number(found.size()));

    // The results in base order, each a result line carrying its base line;
    // products on the market ticked, the others highlighted. The list keeps
    // the base lines only and makes each result line (its tabs turned into
    // ";") when it is asked for. The tick test reads the base line: the
    // phrase it looks for holds neither a tab nor a ";", so the base line
    // holds it exactly when the result line does.
    QStringList baseLines;
    std::vector<bool> ticked;
    QList<int> notMarketed;
    baseLines.reserve(found.size());
    ticked.reserve(size_t(found.size()));
    for (const int index : found) {
        const QStringView baseLine = Base.LineView(index);
        const bool marketed = !IsNotMarketed(baseLine);
        if (!marketed)
            notMarketed.append(int(baseLines.size()));
        ticked.push_back(marketed);
        baseLines.append(baseLine.toString());
    }
    {
        // The list repaints once, when the event loop comes back, instead of
        // working out where each highlighted line lies now.
        const TUpdatesOff quiet(JvCheckListBox1);
        JvCheckListBox1->SetItemsFromPayloads(std::move(baseLines), QChar(u'\t'), QChar(u';'),
                                              ticked, notMarketed);
    }

    if (JvCheckListBox1->Count() > 0) {
        JvCheckListBox1->setItemIndex(0);
        JvCheckListBox1Click();
        StatusBar1->SetPanelText(2, QStringLiteral("%1 occurence(s) pour \"%2\"")
                                        .arg(QString::number(JvCheckListBox1->Count()), text));
    }
}
