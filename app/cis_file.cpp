#include "cis_file.h"

#include "filestream.h"
#include "sysutils.h"

#include <QStringDecoder>
#include <QStringMatcher>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

namespace {

const QString kNoMoreLines = QStringLiteral("Impossible d'insérer une ligne");

// Windows-1252: bytes 0x80 to 0x9F; the five that the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own code point, as
// Windows itself decodes them. Every other byte is its own code point.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr std::array<char16_t, 256> MakeCp1252Table() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<char16_t>(b);
    for (int b = 0x80; b < 0xA0; ++b)
        table[b] = kCp1252High[b - 0x80];
    return table;
}

constexpr std::array<char16_t, 256> kCp1252 = MakeCp1252Table();

QString DecodeCp1252(const uchar* bytes, qsizetype size) {
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = kCp1252[bytes[i]];
    return text;
}

// Code units taken as they stand; a final odd byte is ignored.
QString DecodeUtf16(const uchar* bytes, qsizetype size, bool bigEndian) {
    const qsizetype units = size / 2;
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const int high = bigEndian ? 0 : 1;
    for (qsizetype i = 0; i < units; ++i)
        out[i] = static_cast<char16_t>(bytes[2 * i + high] << 8 | bytes[2 * i + 1 - high]);
    return text;
}

// Invalid sequences become U+FFFD. A mark at the start of these bytes (a
// second one, after the mark already skipped) is a character like any other.
QString DecodeUtf8(const uchar* bytes, qsizetype size) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes, size));
}

bool IsContinuation(uchar b) {
    return (b & 0xC0) == 0x80;
}

// Whether the bytes are well-formed UTF-8 (no overlong form, no surrogate,
// nothing above U+10FFFF, no cut sequence) holding at least one byte above
// 0x7F.
bool IsUtf8WithNonAscii(const uchar* bytes, qsizetype size) {
    bool nonAscii = false;
    qsizetype i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= size) {
            quint64 word;
            std::memcpy(&word, bytes + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const uchar lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        nonAscii = true;
        int trail;
        uchar low = 0x80, high = 0xBF; // range of the first trailing byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (size - i <= trail)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (int k = 2; k <= trail; ++k)
            if (!IsContinuation(bytes[i + k]))
                return false;
        i += trail + 1;
    }
    return nonAscii;
}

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
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return DecodeUtf8(p + 3, n - 3);
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return DecodeUtf16(p + 2, n - 2, false);
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return DecodeUtf16(p + 2, n - 2, true);
    if (IsUtf8WithNonAscii(p, n))
        return DecodeUtf8(p, n);
    return DecodeCp1252(p, n);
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
    if (text.isEmpty() || HoldsBreakOrNul(text) || m_upper.isEmpty())
        return lines;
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

    const QStringView haystack(m_upper);
    const char16_t* hay = reinterpret_cast<const char16_t*>(m_upper.utf16());
    const qsizetype size = haystack.size();
    const int count = Count();
    int line = 0;
    qsizetype from = anchor; // where the anchor of a match at the start may stand
    while (from < size) {
        const qsizetype at = haystack.indexOf(anchorUnit, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        const qsizetype start = at - anchor;
        if (start + length > size)
            break;
        if (std::memcmp(hay + start, units, static_cast<std::size_t>(length) * sizeof(char16_t)) !=
            0) {
            from = at + 1;
            continue;
        }
        // The line holding the match (a match never holds the LF between two
        // lines), then on to the next line.
        while (line + 1 < count && m_starts[line + 1] <= start)
            ++line;
        lines.append(line);
        if (line + 1 >= count)
            break;
        from = m_starts[line + 1] + anchor;
    }
    return lines;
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

void TCisBase::Find(const QString& text, int first, int last, QList<int>& lines) const {
    first = std::max(first, 0);
    last = std::min(last, Count());
    if (first >= last || text.isEmpty() || HoldsBreakOrNul(text))
        return;
    const QString needle = UpperCaseUnits(text);
    // The range's text, up to the end of its last line: a hit never runs
    // past it, as the needle holds no line break.
    const QStringView haystack = QStringView(m_upper).first(LineEnd(last - 1));
    const auto starts = m_starts.cbegin();
    qsizetype from = m_starts[first];
    while (from < haystack.size()) {
        const qsizetype hit = haystack.indexOf(needle, from, Qt::CaseSensitive);
        if (hit < 0)
            break;
        const auto next = std::upper_bound(starts + first, starts + last, hit);
        lines.append(static_cast<int>(next - starts) - 1);
        if (next == starts + last)
            break;
        from = *next;
    }
}
