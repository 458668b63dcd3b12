// The settings file's text: how its lines are read, and how one value is
// changed in it with every other byte kept.
#include "kv32_ini_private.h"

#include <QList>

namespace kv32 {
namespace {

// The settings file is read and written line by line, as the system's
// profile reader takes it, and one scanner serves both, so that a write
// changes exactly what a read finds:
// - the file is UTF-8 text, with or without a byte-order mark; lines end with
//   "\n" or "\r\n";
// - a line whose first non-blank character is ";" or "#" is a comment;
// - a line whose first non-blank character is "[" and that holds a "]"
//   further on heads a section: its name lies between the "[" and the last
//   "]", blanks trimmed; "[Notes" without "]" heads nothing;
// - any other line that holds a "=" is an entry: its key before the first
//   "=", its value after it, both with blanks trimmed; a value between a
//   pair of double or single quotes is read without them;
// - every other line (blank, or text without "=") is kept and read as
//   nothing.
// Names are compared exactly (case-sensitive). The lines before the first
// section heading form the section with the empty name, as do the sections
// named "[]". Several sections of one name are read as one, and the first
// entry of a key is the one read.

const QByteArray& utf8Bom() {
    static const QByteArray bom("\xEF\xBB\xBF");
    return bom;
}

bool isIniBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// One line of a settings file.
struct TIniLine {
    enum Kind { Blank, Comment, Header, Entry, Other };
    Kind kind = Blank;
    qsizetype start = 0;      // its first byte (after the byte-order mark)
    qsizetype next = 0;       // the first byte of the next line
    bool terminated = true;   // ends with "\n" (only the last line may not)
    QByteArray name;          // the section's (Header) or the key's (Entry)
    qsizetype valueStart = 0; // the value's text, trimmed (Entry)
    qsizetype valueEnd = 0;
};

void classifyIniLine(const QByteArray& text, qsizetype end, TIniLine& line) {
    qsizetype b = line.start;
    while (b < end && isIniBlank(text[b]))
        ++b;
    qsizetype e = end;
    while (e > b && isIniBlank(text[e - 1]))
        --e;
    const auto trimmed = [&](qsizetype from, qsizetype to) {
        while (from < to && isIniBlank(text[from]))
            ++from;
        while (to > from && isIniBlank(text[to - 1]))
            --to;
        return text.mid(from, to - from);
    };
    if (b == e) {
        line.kind = TIniLine::Blank;
        return;
    }
    if (text[b] == ';' || text[b] == '#') {
        line.kind = TIniLine::Comment;
        return;
    }
    if (text[b] == '[') {
        const qsizetype close = text.lastIndexOf(']', e - 1);
        if (close > b) {
            line.kind = TIniLine::Header;
            line.name = trimmed(b + 1, close);
            return;
        }
    }
    const qsizetype equals = text.indexOf('=', b);
    if (equals < 0 || equals >= e) {
        line.kind = TIniLine::Other;
        return;
    }
    line.kind = TIniLine::Entry;
    line.name = trimmed(b, equals);
    line.valueStart = equals + 1;
    while (line.valueStart < e && isIniBlank(text[line.valueStart]))
        ++line.valueStart;
    line.valueEnd = e;
}

QList<TIniLine> scanIni(const QByteArray& text) {
    QList<TIniLine> lines;
    qsizetype pos = text.startsWith(utf8Bom()) ? utf8Bom().size() : 0;
    while (pos < text.size()) {
        TIniLine line;
        line.start = pos;
        const qsizetype newline = text.indexOf('\n', pos);
        line.terminated = newline >= 0;
        const qsizetype end = line.terminated ? newline : text.size();
        line.next = line.terminated ? newline + 1 : text.size();
        classifyIniLine(text, end, line);
        lines.append(line);
        pos = line.next;
    }
    return lines;
}

// Where a key of a section lies in a scanned file.
struct TIniPlace {
    qsizetype entry = -1;       // the key's first entry, or -1
    bool sectionFound = false;  // the section exists (the empty name always does)
    qsizetype lastOfFirst = -1; // the first section's heading or its last line
                                // that is neither blank nor a comment; -1: none
};

TIniPlace findIni(const QList<TIniLine>& lines, const QByteArray& section, const QByteArray& key) {
    TIniPlace place;
    bool inSection = section.isEmpty();
    bool inFirst = inSection;
    place.sectionFound = inSection;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const TIniLine& line = lines[i];
        if (line.kind == TIniLine::Header) {
            inSection = line.name == section;
            inFirst = inSection && !place.sectionFound;
            if (inFirst) {
                place.sectionFound = true;
                place.lastOfFirst = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (inFirst && (line.kind == TIniLine::Entry || line.kind == TIniLine::Other))
            place.lastOfFirst = i;
        if (line.kind == TIniLine::Entry && place.entry < 0 && line.name == key)
            place.entry = i;
    }
    return place;
}

// An entry's value as a read returns it (before the length limit).
QString iniValue(const QByteArray& text, const TIniLine& line) {
    QByteArray value = text.mid(line.valueStart, line.valueEnd - line.valueStart);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return QString::fromUtf8(value);
}

// A value as it is written: between double quotes when a read would
// otherwise trim it or take quotes off it.
QByteArray iniValueText(const QByteArray& value) {
    const bool quoted = !value.isEmpty() &&
                        (isIniBlank(value.front()) || isIniBlank(value.back()) ||
                         (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                          value.back() == value.front()));
    return quoted ? '"' + value + '"' : value;
}

// The line end of the file's first line; "\n" for a file without any.
QByteArray iniLineEnd(const QByteArray& text) {
    const qsizetype newline = text.indexOf('\n');
    return newline > 0 && text[newline - 1] == '\r' ? QByteArray("\r\n") : QByteArray("\n");
}

// A section name that its heading gives back: no "]", no blank at either
// end. The empty name is the part before the first heading.
bool isIniSectionName(const QByteArray& name) {
    return !name.contains(']') &&
           (name.isEmpty() || (!isIniBlank(name.front()) && !isIniBlank(name.back())));
}

// A key that its entry gives back: not empty, no "=", no blank at either end,
// not read as a comment or a section heading.
bool isIniKey(const QByteArray& key) {
    return !key.isEmpty() && !key.contains('=') && !isIniBlank(key.front()) &&
           !isIniBlank(key.back()) && key.front() != ';' && key.front() != '#' &&
           key.front() != '[';
}

// The file's text with [section] key set to value: the key's value changed
// where the key is, or a line added after the section's last entry (or its
// heading), or the section added at the end of the file after a blank line.
// Every other byte stays as it was; the same text when the value is already
// stored.
QByteArray iniWithValue(const QByteArray& old, const QByteArray& section, const QByteArray& key,
                        const QString& value) {
    const QList<TIniLine> lines = scanIni(old);
    const TIniPlace place = findIni(lines, section, key);
    const QByteArray valueText = iniValueText(value.toUtf8());
    const QByteArray eol = iniLineEnd(old);
    QByteArray text = old;
    if (place.entry >= 0) {
        const TIniLine& line = lines[place.entry];
        if (iniValue(old, line) != value)
            text.replace(line.valueStart, line.valueEnd - line.valueStart, valueText);
        return text;
    }
    const QByteArray entry = key + '=' + valueText + eol;
    if (place.sectionFound) {
        if (place.lastOfFirst < 0) {
            text.insert(old.startsWith(utf8Bom()) ? utf8Bom().size() : 0, entry);
        } else {
            const TIniLine& line = lines[place.lastOfFirst];
            text.insert(line.next, line.terminated ? entry : eol + entry);
        }
        return text;
    }
    if (!lines.isEmpty()) {
        if (!lines.back().terminated)
            text += eol;
        if (lines.back().kind != TIniLine::Blank)
            text += eol;
    }
    text += '[' + section + ']' + eol + entry;
    return text;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(u'\0'));
}

} // namespace

std::optional<QString> IniTextValue(const QByteArray& file, const QString& section,
                                    const QString& key) {
    const QList<TIniLine> lines = scanIni(file);
    const TIniPlace place = findIni(lines, section.toUtf8(), key.toUtf8());
    if (place.entry < 0)
        return std::nullopt;
    return iniValue(file, lines[place.entry]).left(kMaxIniValueLength);
}

std::optional<QByteArray> IniTextWithValue(const QByteArray& file, const QString& section,
                                           const QString& key, const QString& value) {
    // A line break would end the entry early and turn the rest into lines
    // of their own: refuse it rather than damage the file. So are names that
    // the file cannot give back as they stand.
    const QByteArray section8 = section.toUtf8();
    const QByteArray key8 = key.toUtf8();
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        !isIniSectionName(section8) || !isIniKey(key8))
        return std::nullopt;
    QByteArray text = iniWithValue(file, section8, key8, value);
    if (text == file)
        return text;
    // Only a text that reads back as written is given.
    const QList<TIniLine> lines = scanIni(text);
    const TIniPlace place = findIni(lines, section8, key8);
    if (place.entry < 0 || iniValue(text, lines[place.entry]) != value)
        return std::nullopt;
    return text;
}

} // namespace kv32
