// The web pages: the agency's extract and download pages, the Vidal search
// and the DGS-Urgent list, and the link buttons' state.
#include "frm_cis.h"

#include "kv32_ini.h"

namespace {
// The addresses, each one whole. "%s" stands for the product's code; the
// Vidal search is followed by the product's name and then kVidalSearchEnd.
const QString kExtractAddress =
    QStringLiteral("http://agence-prd.ansm.sante.fr/php/ecodex/extrait.php?specid=%s");
const QString kVidalSearchAddress = QStringLiteral("http://www.vidal.fr/recherche/index/q:");
const QString kVidalSearchEnd = QStringLiteral("/");
const QString kDownloadPageAddress =
    QStringLiteral("http://agence-prd.ansm.sante.fr/php/ecodex/telecharger/telecharger.php");
const QString kOneClickDownloadAddress =
    QStringLiteral("http://agence-prd.ansm.sante.fr/php/ecodex/telecharger/lirecis.php");
const QString kDgsUrgentAddress = QStringLiteral(
    "https://dgs-urgent.sante.gouv.fr/dgs-urgent/inter/listeMessageBuilder.do?cmd=afficherListe");

// The text without the characters up to U+0020 (blanks, tabs, line breaks,
// every control character) at either end. Other blanks, such as the
// no-break space, stay.
QString TrimControls(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}
} // namespace

// The product's extract page, for whatever the CODE CIS field holds (an
// empty code too). The code goes into the address encoded, so that nothing
// in it can change the address's other parts.
void TForm_CIS::btn_ExtraitClick() {
    ShellOpenFmt(kExtractAddress, TrimControls(Edit_CIP->text()));
}

void TForm_CIS::Edit_CIP_SHELLURL() {
    ShellOpenFmt(kExtractAddress, TrimControls(Edit_CIP->text()));
}

// The Vidal search for the NOM field's text. The name is encoded as one
// step of the address: a "/", "#" or "?" in it stays part of the name.
void TForm_CIS::btn_VIDALClick() {
    const QString name = TrimControls(Edit_NOM->text());
    ShellOpen(kVidalSearchAddress + AddressComponent(name) + kVidalSearchEnd);
}

void TForm_CIS::PAgedetlchragemntdelANSM1Click() {
    ShellOpen(kDownloadPageAddress);
}

void TForm_CIS::mnu_DOWNLOADClick() {
    ShellOpen(kOneClickDownloadAddress);
}

void TForm_CIS::DGSUrgent1Click() {
    ShellOpen(kDgsUrgentAddress);
}

// Both link buttons are usable exactly while CODE CIS holds any text, blanks
// included.
void TForm_CIS::Edit_CIPChange() {
    const bool enabled = !Edit_CIP->text().isEmpty();
    btn_Extrait->setEnabled(enabled);
    btn_VIDAL->setEnabled(enabled);
}
