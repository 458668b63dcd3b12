// The CIS file: loading it into the base, result lines and fields.
//
// The base holds the file's lines in file order. Beside the lines it keeps,
// built once per load, the upper-cased copy that the case-insensitive search
// scans, so that a search walks one contiguous text instead of upper-casing
// every line again.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

class TCisBase {
public:
    TCisBase() = default;

    // The number of lines, 0 or more.
    int Count() const noexcept { return static_cast<int>(m_starts.size()); }
    // Line `index` (0 to Count() - 1), exactly as loaded; raises EListError
    // for an index that does not exist.
    QString Line(int index) const;
    // The same line without a copy; valid while the base is neither
    // reloaded nor cleared.
    QStringView LineView(int index) const;
    // Empties the base.
    void Clear() noexcept;

    // Replaces the whole base with the file's lines. On any error
    // (EFOpenError, EOutOfResources) the base is left as it was.
    void LoadFromFile(const QString& fileName);
    // A new base made of the file's lines, for a caller that moves it in
    // only on success. Raises EFOpenError with "Impossible d'ouvrir le
    // fichier "%s". %s" when the file cannot be opened or read, and
    // EOutOfResources with "Impossible d'insérer une ligne" when memory runs
    // out.
    static TCisBase FromFile(const QString& fileName);
    // A new base made of a file's bytes: the encoding choice, the decoding
    // and the line cutting of FromFile, without the file.
    static TCisBase FromBytes(const QByteArray& bytes);
    // A new base made of already decoded text, cut into lines the same way.
    static TCisBase FromText(QString text);

    // The text of a file's bytes. A byte-order mark chooses the encoding
    // (EF BB BF UTF-8, FF FE UTF-16 little-endian, FE FF UTF-16 big-endian)
    // and is skipped. Without one, bytes that are entirely valid UTF-8 and
    // hold at least one non-ASCII byte are UTF-8; anything else is
    // Windows-1252, every byte a character. Invalid UTF-8 after the mark
    // gives U+FFFD for each bad sequence; a final odd byte of UTF-16 is
    // ignored; UTF-16 code units are taken as they stand.
    static QString Decode(const QByteArray& bytes);

    // The indexes, in increasing order, of the lines that hold `text`
    // regardless of letter case: both are upper-cased one UTF-16 code unit
    // for one (accents kept: "É" finds "é" and "É", "E" finds neither) and
    // compared as runs of code units, blanks included. Each line is
    // reported once. An empty text, or one holding LF, CR or NUL, matches
    // no line.
    QList<int> Find(const QString& text) const;
    // The same test over lines `first` to `last` - 1 only (bounds outside
    // 0..Count() are brought within it), the matching indexes appended to
    // `lines` in increasing order. A caller that reports its progress scans
    // the base in a few such ranges, one after the other.
    void Find(const QString& text, int first, int last, QList<int>& lines) const;

    void swap(TCisBase& other) noexcept;

private:
    // All lines joined by LF (a line never holds one), then the start of
    // each line in it. Line i runs from m_starts[i] to the LF before
    // m_starts[i + 1], the last one to the end of the text.
    QString m_text;
    // m_text upper-cased unit for unit: same length, same line starts.
    QString m_upper;
    QList<qsizetype> m_starts;
    // How often each unit of m_upper occurs, U+0000 to U+00FF each on its
    // own and every other unit counted together under U+0000 (which the
    // text never holds): a search looks first for its rarest unit.
    std::array<qsizetype, 256> m_unitCounts{};

    qsizetype LineEnd(int index) const noexcept;
};

inline void swap(TCisBase& a, TCisBase& b) noexcept {
    a.swap(b);
}

// One UTF-16 code unit for one upper-casing, accents kept; the text keeps
// its length (ß stays ß).
QString UpperCaseUnits(QStringView text);

// The result line: the base line with every tab replaced by ";". The view
// form makes it straight from the base (TCisBase::LineView), in one copy.
QString ResultLine(const QString& baseLine);
QString ResultLine(QStringView baseLine);

// The fields of a base line: the pieces between its tabs, nothing trimmed,
// so k tabs give k + 1 fields (an empty line gives one empty field). A ";"
// inside a field stays in it.
QStringList LineFields(const QString& baseLine);

// Whether the line holds "Non commercialisée" exactly (case-sensitive, é
// being U+00E9): the mark of a product that is not on the market.
bool IsNotMarketed(QStringView line);
