/*
 * Builds synthetic CIS files that are the same on every run. One TRandom, seeded with a constant,
 * feeds MakeLine, which draws each of the 12 tab-separated fields from the constant tables below.
 * GenerateCisBytes encodes each line either as Windows-1252 with CRLF or as UTF-8 with LF. The
 * draws do not depend on the encoding, so a given line count yields the same text in both.
 * WriteGeneratedCisFile writes through QSaveFile, so a failed write never leaves a partial file at
 * the path.
 */
#include "cis_generator.h"

#include <QFile>
#include <QSaveFile>

#include <array>
#include <cstdint>

namespace {

// splitmix64: small, fast and the same on every platform.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 to n - 1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // True once in n draws, on average.
    bool OneIn(int n) { return Below(n) == 0; }
    // Each of the N entries has the same chance, through Below(N).
    template <typename T, std::size_t N> const T& Pick(const std::array<T, N>& items) {
        return items[static_cast<std::size_t>(Below(static_cast<int>(N)))];
    }

private:
    std::uint64_t m_state;
};

// Neither list can spell the rare or the missing text by chance: no "V", no
// "Y" in the syllables.
constexpr std::array<const char16_t*, 24> kSyllables = {
    u"AM", u"BRO", u"CA", u"DEX", u"FLU", u"GLI", u"LO",  u"MA",  u"NE",  u"OXA", u"PRA", u"RI",
    u"SO", u"TA",  u"ZO", u"TRI", u"ME",  u"PIN", u"TOL", u"CLO", u"PER", u"DOL", u"NOR", u"XA",
};
constexpr std::array<const char16_t*, 10> kSuffixes = {
    u"NE", u"LOL", u"PRIL", u"STATINE", u"MICINE", u"ZOLE", u"DIPINE", u"SARTAN", u"FENE", u"CAINE",
};
constexpr std::array<const char16_t*, 16> kNameHolders = {
    u"ALTERIS", u"BIOGENIA", u"CRISTALIS", u"DELTAPHAR", u"EUROGEN", u"FARMADIS",
    u"GENERIS", u"HELIOS",   u"IRISPHARM", u"KAPPA",     u"LUMEN",   u"MERIDIA",
    u"NOVALIS", u"ORIAN",    u"PHARMA",    u"SANTERRA",
};
constexpr std::array<const char16_t*, 18> kForms = {
    u"comprimé",
    u"comprimé pelliculé",
    u"comprimé pelliculé sécable",
    u"comprimé sécable",
    u"gélule",
    u"gélule gastro-résistante",
    u"solution injectable",
    u"solution buvable",
    u"solution pour perfusion",
    u"solution à diluer pour perfusion",
    u"poudre et  solvant pour solution injectable",
    u"comprimé à libération prolongée",
    u"suspension buvable",
    u"crème",
    u"pommade",
    u"collyre en solution",
    u"granulés en sachet",
    u" comprimé et solution(s) et granules et poudre et pommade",
};
// "orale" fills three of the eight slots, so it is drawn for 3/8 of the single-route lines.
constexpr std::array<const char16_t*, 8> kRoutes = {
    u"orale",   u"orale",       u"orale",           u"intraveineuse",
    u"cutanée", u"ophtalmique", u"intramusculaire", u"sous-cutanée",
};
constexpr std::array<const char16_t*, 5> kRouteLists = {
    u"cutanée;orale;sublinguale",
    u"intramusculaire;intraveineuse",
    u"orale;sublinguale",
    u"intraveineuse;sous-cutanée",
    u"buccale;orale",
};
constexpr std::array<const char16_t*, 6> kProcedures = {
    u"Procédure nationale",      u"Procédure décentralisée",
    u"Procédure centralisée",    u"Procédure de reconnaissance mutuelle",
    u"Enreg homéo (Proc. Nat.)", u"Autorisation d'importation parallèle",
};
constexpr std::array<const char16_t*, 14> kHolders = {
    u"LABORATOIRES ALTERIS",
    u"BIOGENIA FRANCE",
    u"CRISTALIS GENERIQUES",
    u"DELTAPHAR SANTE",
    u"EUROGEN LABO - LABORATOIRES EUROGEN",
    u"FARMADIS",
    u"GENERIS PHARMA (IRLANDE)",
    u"HELIOS SANTE",
    u"LABORATOIRE D’IRISPHARM",
    u"KAPPA MEDICAL",
    u"LUMEN HEALTHCARE FRANCE",
    u"MERIDIA",
    u"NOVALIS;ORIAN PHARMA",
    u"SANTERRA",
};
constexpr std::array<const char16_t*, 5> kUnits = {
    u"mg", u"mg/ml", u"microgrammes", u"UI", u"mg/5 ml",
};

// rightJustified pads with zeros up to `width` and never truncates: 7 with width 2 gives "07", and
// a width of 0 leaves the number as it is.
void AppendNumber(QString& line, int value, int width = 0) {
    line += QString::number(value).rightJustified(width, u'0');
}

QString MakeLine(TRandom& rng) {
    QString line;
    line.reserve(256);
    // 1. CIS code.
    AppendNumber(line, 60000000 + rng.Below(10000000));
    line += u'\t';
    // 2. Name: substance and holder in capitals, then strength and form.
    const bool rare = rng.OneIn(1200);
    if (rare) {
        line += u"ABACAVIR";
    } else {
        // Two to four syllables plus one suffix make the substance name.
        const int syllables = 2 + rng.Below(3);
        for (int s = 0; s < syllables; ++s)
            line += rng.Pick(kSyllables);
        line += rng.Pick(kSuffixes);
    }
    // Below(3) is nonzero in two draws of three, so two thirds of the names carry a holder name.
    if (rng.Below(3) != 0) {
        line += u' ';
        line += rng.Pick(kNameHolders);
    }
    if (rng.OneIn(400))
        line += u" 15 \"A\"";
    line += u' ';
    // The strength is a multiple of 5 from 5 to 500.
    AppendNumber(line, (1 + rng.Below(100)) * 5);
    line += u' ';
    line += rng.Pick(kUnits);
    if (rng.OneIn(500))
        line += u" ; ";
    else
        line += u", ";
    const char16_t* form = rng.Pick(kForms);
    // The last form in kForms starts with a blank; it is trimmed inside the name, while field 3
    // keeps the form unchanged.
    line += QStringView(form).trimmed();
    line += u'\t';
    // 3. Form.
    line += form;
    line += u'\t';
    // 4. Routes, several in about one line in seven.
    line += rng.OneIn(7) ? rng.Pick(kRouteLists) : rng.Pick(kRoutes);
    line += u'\t';
    // 5. Authorisation.
    const int status = rng.Below(100);
    // Draws 0 to 92 give active (93%), 93 to 97 give abrogated (5%), and 98 to 99 give archived
    // (2%).
    line += status < 93   ? u"Autorisation active"
            : status < 98 ? u"Autorisation abrogée"
                          : u"Autorisation archivée";
    line += u'\t';
    // 6. Procedure.
    const int procedure = rng.Below(static_cast<int>(kProcedures.size()));
    line += kProcedures[static_cast<std::size_t>(procedure)];
    line += u'\t';
    // 7. Marketing, not on the market in about one line in seven.
    line += rng.OneIn(7) ? u"Non commercialisée" : u"Commercialisée";
    line += u'\t';
    // 8. Date.
    AppendNumber(line, 1 + rng.Below(28), 2);
    line += u'/';
    AppendNumber(line, 1 + rng.Below(12), 2);
    line += u'/';
    AppendNumber(line, 1960 + rng.Below(66));
    line += u'\t';
    // 9. Status in the base.
    const int warning = rng.Below(100);
    // The field is empty in 85% of lines, shows the availability warning in 14% and the alert in
    // 1%.
    line += warning < 85 ? u"" : warning < 99 ? u"Warning disponibilité" : u"Alerte";
    line += u'\t';
    // 10. European number, for the central procedure only.
    if (procedure == 2) {
        line += u"EU/1/";
        AppendNumber(line, rng.Below(26), 2);
        line += u'/';
        // The numbers range from 100 to 1599, always three or four digits with no padding.
        AppendNumber(line, 100 + rng.Below(1500));
    }
    line += u'\t';
    // 11. Holders, after a blank.
    line += u' ';
    line += rng.Pick(kHolders);
    line += u'\t';
    // 12. Reinforced monitoring.
    line += rng.OneIn(30) ? u"Oui" : u"Non";
    return line;
}

// Every character the generator writes is Latin-1 or "’".
void AppendCp1252(QByteArray& bytes, const QString& text) {
    // Any other character is written as its Latin-1 code, which is its Windows-1252 byte for the
    // characters the tables hold; only U+2019 needs the explicit 0x92.
    for (QChar c : text)
        bytes.append(c.unicode() == 0x2019 ? '\x92' : static_cast<char>(c.unicode()));
}

} // namespace

const char* EncodingName(TBenchEncoding encoding) {
    // Any value other than Cp1252Crlf is named "utf8".
    return encoding == TBenchEncoding::Cp1252Crlf ? "cp1252" : "utf8";
}

QByteArray GenerateCisBytes(int lines, TBenchEncoding encoding) {
    // A fixed seed makes the same line count give the same bytes on every run.
    TRandom rng(20260114);
    QByteArray bytes;
    // 215 bytes per line is an estimate of a line's size, so the buffer rarely grows.
    bytes.reserve(static_cast<qsizetype>(lines) * 215);
    for (int i = 0; i < lines; ++i) {
        const QString line = MakeLine(rng);
        if (encoding == TBenchEncoding::Cp1252Crlf) {
            AppendCp1252(bytes, line);
            bytes.append("\r\n");
        } else {
            bytes.append(line.toUtf8());
            bytes.append('\n');
        }
    }
    return bytes;
}

bool WriteGeneratedCisFile(const QString& path, int lines, TBenchEncoding encoding) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = GenerateCisBytes(lines, encoding);
    // Every byte must be written before commit replaces the file; without a commit, QSaveFile
    // discards what it wrote.
    return file.write(bytes) == bytes.size() && file.commit();
}
