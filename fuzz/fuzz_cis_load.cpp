// Bytes to base: the encoding choice, every decoding path, the line cutting
// and the base's reading, checked against plain reference rules.
#include "cis_file.h"
#include "fuzz_support.h"
#include "sysutils.h"

#include <QStringList>

namespace {

// RFC 3629 UTF-8, decoded to code points: no overlong form, no surrogate,
// nothing above U+10FFFF, no cut sequence.
bool ReferenceValidUtf8(const QByteArray& bytes) {
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length;
        char32_t point;
        char32_t least;
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// The lines of a text, scanning from its first character: a line runs up to
// the next CR, LF or NUL or to the end; a CR and an LF right after it end
// one line; the scan stops on a NUL or at the end. No text, no line.
QStringList ReferenceLines(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    if (n == 0 || text[0] == QChar(u'\0'))
        return lines;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = pos;
        while (pos < n && text[pos] != u'\r' && text[pos] != u'\n' && text[pos] != QChar(u'\0'))
            ++pos;
        lines.append(text.mid(start, pos - start));
        if (pos >= n || text[pos] == QChar(u'\0'))
            break;
        const QChar ended = text[pos++];
        if (ended == u'\r' && pos < n && text[pos] == u'\n')
            ++pos;
        if (pos >= n || text[pos] == QChar(u'\0'))
            break;
    }
    return lines;
}

void CheckDecoding(const QByteArray& bytes, const QString& text) {
    const qsizetype n = bytes.size();
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArray rest = bytes.mid(3);
        if (ReferenceValidUtf8(rest))
            FUZZ_CHECK(text.toUtf8() == rest);
        else
            FUZZ_CHECK(text.contains(QChar(0xFFFD)));
        return;
    }
    if (n >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
        const bool bigEndian = byte(0) == 0xFE;
        FUZZ_CHECK(text.size() == (n - 2) / 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const unsigned first = byte(2 + 2 * i);
            const unsigned second = byte(3 + 2 * i);
            const char16_t unit =
                static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
            FUZZ_CHECK(text[i].unicode() == unit);
        }
        return;
    }
    bool nonAscii = false;
    for (qsizetype i = 0; i < n; ++i)
        nonAscii = nonAscii || byte(i) >= 0x80;
    if (nonAscii && ReferenceValidUtf8(bytes)) {
        FUZZ_CHECK(text.toUtf8() == bytes);
        return;
    }
    // Windows-1252: one character per byte, ASCII and 0xA0 to 0xFF as they
    // stand, 0x80 to 0x9F never the replacement character.
    FUZZ_CHECK(text.size() == n);
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned b = byte(i);
        if (b < 0x80 || b >= 0xA0 || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D)
            FUZZ_CHECK(text[i].unicode() == b);
        else
            FUZZ_CHECK(text[i].unicode() >= 0x100 && text[i].unicode() != 0xFFFD);
    }
}

QStringList Lines(const TCisBase& base) {
    QStringList lines;
    for (int i = 0; i < base.Count(); ++i)
        lines.append(base.Line(i));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = TCisBase::Decode(bytes);
    CheckDecoding(bytes, text);

    const TCisBase base = TCisBase::FromBytes(bytes);
    const QStringList expected = ReferenceLines(text);
    FUZZ_CHECK(base.Count() == expected.size());
    for (int i = 0; i < base.Count(); ++i) {
        const QString line = base.Line(i);
        FUZZ_CHECK(line == expected[i]);
        FUZZ_CHECK(base.LineView(i) == line);
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(u'\0')));
    }
    for (int outside : {-1, base.Count()}) {
        bool raised = false;
        try {
            base.Line(outside);
        } catch (const EListError&) {
            raised = true;
        }
        FUZZ_CHECK(raised);
    }

    // The lines joined again by breaks make the same base.
    const QString joined = expected.isEmpty() ? QString() : expected.join(u'\n') + u'\n';
    FUZZ_CHECK(Lines(TCisBase::FromText(joined)) == expected);
    FUZZ_CHECK(Lines(TCisBase::FromText(text)) == expected);

    // A piece of a line finds that line, among sorted matches that all hold it.
    if (base.Count() > 0 && size >= 3) {
        const int index = data[0] % base.Count();
        const QString line = base.Line(index);
        const qsizetype start = line.isEmpty() ? 0 : data[1] % line.size();
        const QString needle = line.mid(start, 1 + data[2] % 8);
        const QList<int> found = base.Find(needle);
        if (!needle.isEmpty())
            FUZZ_CHECK(found.contains(index));
        const QString upperNeedle = UpperCaseUnits(needle);
        for (qsizetype k = 0; k < found.size(); ++k) {
            FUZZ_CHECK(found[k] >= 0 && found[k] < base.Count());
            FUZZ_CHECK(k == 0 || found[k - 1] < found[k]);
            FUZZ_CHECK(UpperCaseUnits(base.LineView(found[k])).contains(upperNeedle));
        }
    }
    return 0;
}
