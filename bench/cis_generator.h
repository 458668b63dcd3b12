// Generated CIS files for the benchmarks: lines in the agency's format (12
// tab-separated fields, about 200 characters, names in capitals, routes with
// ";" in about one line in seven, "Non commercialisée" in about one line in
// seven), made up from a fixed seed so that every run measures the same
// bytes.
#pragma once

#include <QByteArray>
#include <QString>

enum class TBenchEncoding {
    Cp1252Crlf, // as the agency serves the file
    Utf8Lf,     // UTF-8 without a mark, LF line ends
};

// "cp1252" or "utf8".
const char* EncodingName(TBenchEncoding encoding);

// The bytes of a file of `lines` generated lines in that encoding. The same
// line count gives the same text in both encodings.
QByteArray GenerateCisBytes(int lines, TBenchEncoding encoding);

// Writes those bytes to `path`; false when the file cannot be written.
bool WriteGeneratedCisFile(const QString& path, int lines, TBenchEncoding encoding);

// The texts searched by the benchmarks and the comparison with grep: a
// letter that nearly every line holds, a common word, a rare word (about
// one line in 1,200) and a text that no line holds.
struct TBenchText {
    const char* label;
    const char* text; // UTF-8
};
inline constexpr TBenchText kBenchTexts[] = {
    {"letter", "e"},
    {"common", "injectable"},
    {"rare", "abacavir"},
    {"none", "xyzzy"},
};

// The generated sizes, in lines.
inline constexpr int kBenchSizes[] = {15000, 150000, 1500000};
