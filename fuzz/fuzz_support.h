// Helpers shared by the fuzz targets: a check that stops the run with a
// message, and ways to turn the fuzzer's bytes into text.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A broken invariant: the message goes to stderr and the process aborts,
// which libFuzzer reports as a crash and keeps the input.
// Units of CIS text: letters in both cases, accents, the units whose
// upper-casing is odd (ß, ÿ, µ, ı, ſ, İ), blanks, tabs, breaks and NUL.
inline constexpr char16_t kCisAlphabet[] = {
    u'a',   u'A',   u'b',   u'z',   u'e',   u'E',   u' ',   u'\t',  u'\n',  u'\r',  u'\0',
    u';',   u'"',   u'1',   0x00E9, 0x00C9, 0x00DF, 0x00FF, 0x0178, 0x00B5, 0x0131, 0x017F,
    0x0153, 0x0152, 0x2019, 0xFFFD, 0xD83D, 0xDC8A, 0x0130, u'i',   u'I',   u's',
};

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Reads the fuzzer's bytes front to back.
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_pos >= m_size; }
    std::size_t Left() const { return m_size - m_pos; }

    // One byte, 0 once the input is used up.
    std::uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // The next `count` bytes (fewer at the end).
    QByteArray Bytes(std::size_t count) {
        if (count > Left())
            count = Left();
        const QByteArray bytes(reinterpret_cast<const char*>(m_data + m_pos),
                               static_cast<qsizetype>(count));
        m_pos += count;
        return bytes;
    }

    // Everything left.
    QByteArray Rest() { return Bytes(Left()); }

    // Text of UTF-16 units over a small alphabet, so that matches, case
    // pairs, accents and breaks are likely: each byte below 0xE0 is one unit
    // of the alphabet, each byte from 0xE0 on starts a raw unit made of the
    // next two bytes (lone surrogates included).
    template <std::size_t N> QString Units(std::size_t count, const char16_t (&alphabet)[N]) {
        QString text;
        for (std::size_t i = 0; i < count && !AtEnd(); ++i) {
            const std::uint8_t b = Byte();
            if (b < 0xE0) {
                text.append(QChar(alphabet[b % N]));
            } else {
                const std::uint8_t high = Byte();
                const std::uint8_t low = Byte();
                text.append(QChar(static_cast<char16_t>(high << 8 | low)));
            }
        }
        return text;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
