// SplitText and the strict integer conversion that the geometry restore
// applies to each part.
#include "fuzz_support.h"
#include "kv32_ini.h"
#include "sysutils.h"

#include <climits>
#include <cstring>

namespace {

// Units of a stored geometry and of what may stand in its place: digits,
// signs, the separator, blanks, hexadecimal marks, digits of other scripts
// (Arabic-Indic three, full-width one, superscript two).
constexpr char16_t kGeometryAlphabet[] = {
    u'0', u'1', u'2', u'5', u'7', u'9', u'-',  u'+',   u':',   u':',   u':',  u' ',
    u'$', u'x', u'a', u'F', u'.', u'e', u'\t', 0x0663, 0xFF11, 0x00B2, u'\0',
};

// Whether text is an optional "-" and ASCII digits within the signed 32-bit
// range, and its value.
bool ReferenceInt(const QString& text, int& value) {
    qsizetype i = text.startsWith(u'-') ? 1 : 0;
    if (i == text.size())
        return false;
    for (qsizetype k = i; k < text.size(); ++k)
        if (text[k] < u'0' || text[k] > u'9')
            return false;
    // Leading zeros carry no value.
    while (i + 1 < text.size() && text[i] == u'0')
        ++i;
    if (text.size() - i > 10)
        return false;
    const long long magnitude = text.mid(i).toLongLong();
    const long long signedValue = text.startsWith(u'-') ? -magnitude : magnitude;
    if (signedValue < INT_MIN || signedValue > INT_MAX)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

void CheckConversion(const QString& part) {
    int expected = 0;
    const bool valid = ReferenceInt(part, expected);
    try {
        const int value = StrictStrToInt(part);
        FUZZ_CHECK(valid);
        FUZZ_CHECK(value == expected);
    } catch (const EConvertError& error) {
        FUZZ_CHECK(!valid);
        FUZZ_CHECK(error.Message() ==
                   "''" + part + QStringLiteral("'' n'est pas une valeur enti\u00E8re valide"));
    }
}

void CheckSplit(const QString& text, const QString& separator) {
    const TarrayOfString parts = SplitText(text, separator);
    if (separator.isEmpty()) {
        FUZZ_CHECK(parts == (text.isEmpty() ? TarrayOfString() : TarrayOfString{text}));
        return;
    }
    // Each part but the last ends at the leftmost occurrence of the
    // separator from its start; the last one ends the text, or ends before
    // a separator that ends the text (an empty last part is dropped).
    qsizetype pos = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const qsizetype next = text.indexOf(separator, pos, Qt::CaseSensitive);
        if (next >= 0) {
            FUZZ_CHECK(next == pos + parts[i].size());
            FUZZ_CHECK(text.mid(pos, parts[i].size()) == parts[i]);
            pos = next + separator.size();
        } else {
            FUZZ_CHECK(i == parts.size() - 1);
            FUZZ_CHECK(!parts[i].isEmpty());
            FUZZ_CHECK(text.mid(pos) == parts[i]);
            pos = text.size();
        }
    }
    FUZZ_CHECK(pos == text.size());
    FUZZ_CHECK(text.isEmpty() == parts.isEmpty());
}

} // namespace

// The first byte chooses the separator (":" or 0 to 3 units of the
// alphabet), the next 16 make four integers, the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t choice = input.Byte();
    const QString separator =
        choice < 128 ? QStringLiteral(":") : input.Units(choice % 4, kGeometryAlphabet);
    const QByteArray numbers = input.Bytes(16);
    const QString text = input.Units(input.Left(), kGeometryAlphabet);

    CheckSplit(text, separator);
    for (const QString& part : SplitText(text, QStringLiteral(":")))
        CheckConversion(part);

    // What the geometry save writes comes back whole.
    if (numbers.size() == 16) {
        int values[4];
        std::memcpy(values, numbers.constData(), sizeof values);
        const QString stored = QStringLiteral("%1:%2:%3:%4")
                                   .arg(values[0])
                                   .arg(values[1])
                                   .arg(values[2])
                                   .arg(values[3]);
        const TarrayOfString parts = SplitText(stored, QStringLiteral(":"));
        FUZZ_CHECK(parts.size() == 4);
        for (int i = 0; i < 4; ++i)
            FUZZ_CHECK(StrictStrToInt(parts[i]) == values[i]);
    }
    return 0;
}
