#include "cis_file.h"

#include "filestream.h"
#include "sysutils.h"
#include "textencoding.h"

#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <limits>
#include <new>

namespace {

const QString kNoMoreLines = QStringLiteral("Impossible d'insérer une ligne");

char16_t UpperUnitSlow(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(c));
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

// The upper-casing of the units U+0000 to U+00FF, which make nearly all of a
// CIS file, looked up instead of computed.
struct TUpperTable {
    std::array<char16_t, 256> latin1;
    TUpperTable() {
        for (int c = 0; c < 256; ++c)
            latin1[c] = UpperUnitSlow(static_cast<char16_t>(c));
    }
};

const TUpperTable& UpperTable() {
    static const TUpperTable table;
    return table;
}

inline char16_t UpperUnit(char16_t c, const TUpperTable& table) {
    return c < 0x100 ? table.latin1[c] : UpperUnitSlow(c);
}

// Where m_unitCounts counts a unit.
inline std::size_t CountSlot(char16_t unit) {
    return unit < 0x100 ? unit : 0;
}

bool HoldsBreakOrNul(QStringView text) {
    for (QChar c : text)
        if (c == u'\n' || c == u'\r' || c == u'\0')
            return true;
    return false;
}

} // namespace

QString UpperCaseUnits(QStringView text) {
    const TUpperTable& table = UpperTable();
    QString upper(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(upper.data());
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = UpperUnit(in[i], table);
    return upper;
}

QString TCisBase::Decode(const QByteArray& bytes) {
    return DecodeText(bytes);
}

TCisBase TCisBase::FromText(QString text) {
    try {
        TCisBase base;
        const qsizetype n = text.size();
        // The text ends at its first NUL.
        if (n == 0 || text.front() == QChar(u'\0'))
            return base;

        // One pass: each break (CR LF, CR alone, LF alone) becomes one LF, in
        // place, a break at the very end adding no line, and the upper-cased
        // copy is written alongside.
        QString upper(n, Qt::Uninitialized);
        char16_t* d = reinterpret_cast<char16_t*>(text.data());
        char16_t* u = reinterpret_cast<char16_t*>(upper.data());
        const TUpperTable& table = UpperTable();
        const auto endsAt = [d, n](qsizetype i) { return i >= n || d[i] == u'\0'; };
        qsizetype w = 0;
        base.m_starts.append(0);
        for (qsizetype r = 0; r < n; ++r) {
            const char16_t c = d[r];
            if (c > u'\r' || (c != u'\r' && c != u'\n' && c != u'\0')) {
                const char16_t upperUnit = UpperUnit(c, table);
                d[w] = c;
                u[w] = upperUnit;
                ++w;
                ++base.m_unitCounts[CountSlot(upperUnit)];
                continue;
            }
            if (c == u'\0')
                break;
            if (c == u'\r' && r + 1 < n && d[r + 1] == u'\n')
                ++r;
            if (endsAt(r + 1))
                break;
            d[w] = u'\n';
            u[w] = u'\n';
            ++w;
            base.m_starts.append(w);
        }
        // Lines are addressed by int.
        if (base.m_starts.size() > std::numeric_limits<int>::max())
            throw EOutOfResources(kNoMoreLines);
        text.truncate(w);
        upper.truncate(w);
        base.m_text = std::move(text);
        base.m_upper = std::move(upper);
        return base;
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kNoMoreLines);
    }
}

TCisBase TCisBase::FromBytes(const QByteArray& bytes) {
    QString text;
    try {
        text = Decode(bytes);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kNoMoreLines);
    }
    return FromText(std::move(text));
}

TCisBase TCisBase::FromFile(const QString& fileName) {
    QString text;
    try {
        QByteArray bytes = ReadFileDenyWrite(fileName);
        text = Decode(bytes);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources(kNoMoreLines);
    }
    return FromText(std::move(text));
}

void TCisBase::LoadFromFile(const QString& fileName) {
    TCisBase fresh = FromFile(fileName);
    swap(fresh);
}

void TCisBase::Clear() noexcept {
    m_text = QString();
    m_upper = QString();
    m_starts = QList<qsizetype>();
    m_unitCounts.fill(0);
}

void TCisBase::swap(TCisBase& other) noexcept {
    m_text.swap(other.m_text);
    m_upper.swap(other.m_upper);
    m_starts.swap(other.m_starts);
    m_unitCounts.swap(other.m_unitCounts);
}

qsizetype TCisBase::LineEnd(int index) const noexcept {
    return index + 1 < Count() ? m_starts[index + 1] - 1 : m_text.size();
}

QStringView TCisBase::LineView(int index) const {
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Index de liste hors limites (%1)").arg(index));
    const qsizetype start = m_starts[index];
    return QStringView(m_text).sliced(start, LineEnd(index) - start);
}

QString TCisBase::Line(int index) const {
    return LineView(index).toString();
}

QList<int> TCisBase::Find(const QString& text) const {
    QList<int> lines;
    Find(text, 0, Count(), lines);
    return lines;
}

void TCisBase::Find(const QString& text, int first, int last, QList<int>& lines) const {
    first = std::max(first, 0);
    last = std::min(last, Count());
    if (first >= last || text.isEmpty() || HoldsBreakOrNul(text))
        return;
    const QString needle = UpperCaseUnits(text);
    const qsizetype length = needle.size();
    const char16_t* units = reinterpret_cast<const char16_t*>(needle.utf16());

    // The scan looks for the needle's rarest unit, the anchor, and compares
    // the whole needle around each one it meets.
    qsizetype anchor = 0;
    for (qsizetype i = 1; i < length; ++i)
        if (m_unitCounts[CountSlot(units[i])] < m_unitCounts[CountSlot(units[anchor])])
            anchor = i;
    const QChar anchorUnit(units[anchor]);

    // The range's text, up to the end of its last line: a match never runs
    // past it, as the needle holds no line break.
    const qsizetype end = LineEnd(last - 1);
    const QStringView haystack = QStringView(m_upper).first(end);
    const char16_t* hay = reinterpret_cast<const char16_t*>(m_upper.utf16());
    int line = first;
    qsizetype from = m_starts[first] + anchor; // where the anchor of a match at the start may stand
    while (from < end) {
        const qsizetype at = haystack.indexOf(anchorUnit, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        const qsizetype start = at - anchor;
        if (start + length > end)
            break;
        if (std::memcmp(hay + start, units, static_cast<std::size_t>(length) * sizeof(char16_t)) !=
            0) {
            from = at + 1;
            continue;
        }
        // The line holding the match (a match never holds the LF between two
        // lines), then on to the next line.
        while (line + 1 < last && m_starts[line + 1] <= start)
            ++line;
        lines.append(line);
        if (line + 1 >= last)
            break;
        from = m_starts[line + 1] + anchor;
    }
}

QString ResultLine(QStringView baseLine) {
    QString result(baseLine.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    const char16_t* in = baseLine.utf16();
    for (qsizetype i = 0; i < baseLine.size(); ++i)
        out[i] = in[i] == u'\t' ? u';' : in[i];
    return result;
}

QString ResultLine(const QString& baseLine) {
    return ResultLine(QStringView(baseLine));
}

QStringList LineFields(const QString& baseLine) {
    return baseLine.split(u'\t', Qt::KeepEmptyParts);
}

bool IsNotMarketed(QStringView line) {
    // The phrase's skip table is built once: a search that lists thousands
    // of results tests every one of them.
    static const QStringMatcher phrase(u"Non commercialis\u00E9e", Qt::CaseSensitive);
    return phrase.indexIn(line) >= 0;
}

