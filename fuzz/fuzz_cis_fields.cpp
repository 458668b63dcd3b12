// A base line to its result line and its fields, and the tick test.
#include "cis_file.h"
#include "fuzz_support.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const QString line = input.Units(input.Left(), kCisAlphabet);

    // The result line: same length, no tab, every tab a ";", nothing else
    // changed; both forms agree.
    const QString result = ResultLine(line);
    FUZZ_CHECK(result.size() == line.size());
    FUZZ_CHECK(!result.contains(u'\t'));
    for (qsizetype i = 0; i < line.size(); ++i)
        FUZZ_CHECK(result[i] == (line[i] == u'\t' ? QChar(u';') : line[i]));
    FUZZ_CHECK(ResultLine(QStringView(line)) == result);

    // The fields: one more than the tabs, none holding a tab, joined by tabs
    // they give the line back.
    const QStringList fields = LineFields(line);
    FUZZ_CHECK(fields.size() == line.count(u'\t') + 1);
    for (const QString& field : fields)
        FUZZ_CHECK(!field.contains(u'\t'));
    FUZZ_CHECK(fields.join(u'\t') == line);

    // The tick test reads the same on the base line and on its result line
    // (the phrase holds no tab), and on the field that holds it.
    const bool notMarketed = IsNotMarketed(line);
    FUZZ_CHECK(IsNotMarketed(result) == notMarketed);
    bool inAField = false;
    for (const QString& field : fields)
        inAField = inAField || IsNotMarketed(field);
    FUZZ_CHECK(inAField == notMarketed);
    return 0;
}
