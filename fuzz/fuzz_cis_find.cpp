// The match test: the base's search against a plain scan of every line's
// upper-cased units.
#include "cis_file.h"
#include "fuzz_support.h"

#include <QStringList>

namespace {

QList<int> ReferenceFind(const TCisBase& base, const QString& text) {
    QList<int> lines;
    if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r') ||
        text.contains(QChar(u'\0')))
        return lines;
    const QString needle = UpperCaseUnits(text);
    for (int i = 0; i < base.Count(); ++i)
        if (UpperCaseUnits(base.LineView(i)).contains(needle, Qt::CaseSensitive))
            lines.append(i);
    return lines;
}

} // namespace

// The first byte sets the needle's length (0 to 15 units), the rest is the
// base's text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const QString needle = input.Units(input.Byte() % 16, kCisAlphabet);
    const TCisBase base = TCisBase::FromText(input.Units(input.Left(), kCisAlphabet));

    FUZZ_CHECK(base.Find(needle) == ReferenceFind(base, needle));
    // Every line finds itself, and the search keeps letter case out.
    for (int i = 0; i < base.Count() && i < 8; ++i) {
        const QString line = base.Line(i);
        if (line.isEmpty())
            continue;
        FUZZ_CHECK(base.Find(line).contains(i));
        FUZZ_CHECK(base.Find(line.toLower()) == ReferenceFind(base, line.toLower()));
    }
    return 0;
}
