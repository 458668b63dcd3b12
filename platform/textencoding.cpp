/*
 * Guesses the encoding of a byte buffer, decodes it to a QString and encodes text back, for UTF-8,
 * UTF-16 in both byte orders and Windows-1252. TextFormatOf looks for a byte order mark, then for
 * well-formed UTF-8 with some non-ASCII byte, and otherwise settles on Windows-1252; DecodeText
 * drops the mark it found and passes the rest to DecodeTextAs. EncodeTextAs returns nothing rather
 * than a partial result when a character cannot be written.
 */
#include "textencoding.h"

#include <QStringDecoder>

#include <array>
#include <cstring>

namespace {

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
    // Starts from the identity mapping and overlays the 32 entries of the 0x80 to 0x9F range.
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<char16_t>(b);
    for (int b = 0x80; b < 0xA0; ++b)
        table[b] = kCp1252High[b - 0x80];
    return table;
}

constexpr std::array<char16_t, 256> kCp1252 = MakeCp1252Table();

QString DecodeCp1252(const uchar* bytes, qsizetype size) {
    // One code unit per byte, so the text has exactly size characters.
    QString text(size, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < size; ++i)
        out[i] = kCp1252[bytes[i]];
    return text;
}

// The byte of a character in Windows-1252, or -1.
int Cp1252Byte(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // The five undefined bytes map back to themselves, as their entries hold their own code point;
    // other characters not in the table give -1.
    for (int b = 0x80; b < 0xA0; ++b)
        if (kCp1252High[b - 0x80] == c)
            return b;
    return -1;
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

QByteArray EncodeUtf16(QStringView text, bool bigEndian) {
    QByteArray bytes(2 * text.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(bytes.data());
    const int high = bigEndian ? 0 : 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        out[2 * i + high] = static_cast<uchar>(unit >> 8);
        out[2 * i + 1 - high] = static_cast<uchar>(unit & 0xFF);
    }
    return bytes;
}

// Invalid sequences become U+FFFD. A mark at the start of these bytes (a
// second one, after the mark already skipped) is a character like any other.
QString DecodeUtf8(const uchar* bytes, qsizetype size) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes, size));
}

bool HasUnpairedSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is a pair and both are passed over; a lone high
        // or low surrogate ends the scan with true.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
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
            // memcpy reads the eight bytes with no alignment requirement; the mask tests the top
            // bit of each byte.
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
        // C0 and C1 could only start overlong two-byte forms, so they are left out; continuation
        // bytes and F5 and above are no lead.
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            // E0 narrows the first trailing byte to exclude overlong three-byte forms, ED to
            // exclude the surrogate range.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            // F0 excludes overlong four-byte forms and F4 stops at U+10FFFF.
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The lead needs trail bytes after it: a C3 lead as the last byte has size - i = 1 <= 1
        // and fails as cut.
        if (size - i <= trail)
            return false;
        if (bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (int k = 2; k <= trail; ++k)
            if (!IsContinuation(bytes[i + k]))
                return false;
        i += trail + 1;
    }
    // Pure ASCII gives false and is then read as Windows-1252, which decodes ASCII unchanged.
    return nonAscii;
}

} // namespace

TTextFormat TextFormatOf(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    // markSize tells DecodeText how many bytes to drop; empty input falls through to Windows-1252
    // and decodes to an empty string.
    if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return {TTextEncoding::Utf8, 3};
    if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        return {TTextEncoding::Utf16LE, 2};
    if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF)
        return {TTextEncoding::Utf16BE, 2};
    if (IsUtf8WithNonAscii(p, n))
        return {TTextEncoding::Utf8, 0};
    return {TTextEncoding::Windows1252, 0};
}

bool IsAscii(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080ULL) != 0)
            return false;
    }
    for (; i < n; ++i)
        if (p[i] >= 0x80)
            return false;
    return true;
}

QString DecodeTextAs(TTextEncoding encoding, QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    switch (encoding) {
    case TTextEncoding::Utf8:
        return DecodeUtf8(p, n);
    case TTextEncoding::Utf16LE:
        return DecodeUtf16(p, n, false);
    case TTextEncoding::Utf16BE:
        return DecodeUtf16(p, n, true);
    case TTextEncoding::Windows1252:
        break;
    }
    return DecodeCp1252(p, n);
}

QString DecodeText(QByteArrayView bytes) {
    const TTextFormat format = TextFormatOf(bytes);
    return DecodeTextAs(format.encoding, bytes.sliced(format.markSize));
}

std::optional<QByteArray> EncodeTextAs(TTextEncoding encoding, QStringView text) {
    switch (encoding) {
    case TTextEncoding::Utf8:
        // Text with a lone surrogate is refused, as it has no well-formed UTF-8 form.
        if (HasUnpairedSurrogate(text))
            return std::nullopt;
        return text.toUtf8();
    case TTextEncoding::Utf16LE:
        // UTF-16 output never fails and carries no mark; surrogates are written as they stand.
        return EncodeUtf16(text, false);
    case TTextEncoding::Utf16BE:
        return EncodeUtf16(text, true);
    case TTextEncoding::Windows1252:
        break;
    }
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = Cp1252Byte(text[i].unicode());
        // One character without a byte fails the whole text; any surrogate pair fails here, since
        // no surrogate has a byte.
        if (b < 0)
            return std::nullopt;
        bytes[i] = static_cast<char>(b);
    }
    return bytes;
}
