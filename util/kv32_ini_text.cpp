// The settings file's text: how its encoding is recognised, how its lines
// are read, and how one value is changed in it with every other byte kept.
#include "kv32_ini_private.h"

#include "textencoding.h"

#include <QStringView>

#include <cstring>
#include <type_traits>

namespace kv32 {
namespace {

// The settings file is read and written line by line, as the system's
// profile reader takes it, and one scanner serves both, so that a write
// changes exactly what a read finds:
// - the file's encoding is recognised as the CIS file's is (a byte-order
//   mark for UTF-8 or UTF-16; else UTF-8 when the bytes are valid UTF-8 with
//   some non-ASCII byte; else Windows-1252); lines end with "\n" or "\r\n";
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
//
// The scanner works on the file's code units: its bytes for UTF-8 and
// Windows-1252, its 16-bit units for UTF-16. Every character that gives a
// line its form ("\n", "\r", blanks, "[", "]", "=", ";", "#") is one unit
// of its ASCII value in each of them, and no other character has a unit of
// that value, so the lines are found without decoding; only names and
// values are decoded. Every search stays within its line, so a scan takes
// time in proportion to the file's size, whatever its lines hold.

bool isIniBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r';
}

// One line of a settings file. Places count code units from the start of
// the text (after the byte-order mark).
struct TIniLine {
    enum Kind { Blank, Comment, Header, Entry, Other };
    Kind kind = Blank;
    qsizetype start = 0;       // its first unit
    qsizetype next = 0;        // the first unit of the next line
    bool terminated = true;    // ends with "\n" (only the last line may not)
    qsizetype nameStart = 0;   // the section's (Header) or the key's (Entry)
    qsizetype nameEnd = 0;     // name, trimmed
    qsizetype afterEquals = 0; // the unit after the "=" (Entry)
    qsizetype valueStart = 0;  // the value's text, trimmed (Entry)
    qsizetype valueEnd = 0;
};

// The units of the line [line.start, end) sorted into its kind, its name
// and its value; every search stays within the line.
template <typename Unit> void classifyIniLine(const Unit* text, qsizetype end, TIniLine& line) {
    const auto at = [text](qsizetype i) {
        return static_cast<char16_t>(static_cast<std::make_unsigned_t<Unit>>(text[i]));
    };
    qsizetype b = line.start;
    while (b < end && isIniBlank(at(b)))
        ++b;
    qsizetype e = end;
    while (e > b && isIniBlank(at(e - 1)))
        --e;
    const auto trim = [&](qsizetype from, qsizetype to) {
        while (from < to && isIniBlank(at(from)))
            ++from;
        while (to > from && isIniBlank(at(to - 1)))
            --to;
        line.nameStart = from;
        line.nameEnd = to;
    };
    if (b == e) {
        line.kind = TIniLine::Blank;
        return;
    }
    if (at(b) == u';' || at(b) == u'#') {
        line.kind = TIniLine::Comment;
        return;
    }
    if (at(b) == u'[') {
        qsizetype close = e - 1;
        while (close > b && at(close) != u']')
            --close;
        if (close > b) {
            line.kind = TIniLine::Header;
            trim(b + 1, close);
            return;
        }
    }
    qsizetype equals = b;
    while (equals < e && at(equals) != u'=')
        ++equals;
    if (equals == e) {
        line.kind = TIniLine::Other;
        return;
    }
    line.kind = TIniLine::Entry;
    trim(b, equals);
    line.afterEquals = equals + 1;
    line.valueStart = equals + 1;
    while (line.valueStart < e && isIniBlank(at(line.valueStart)))
        ++line.valueStart;
    line.valueEnd = e;
}

qsizetype findNewline(const char* text, qsizetype from, qsizetype size) {
    const void* found = std::memchr(text + from, '\n', static_cast<size_t>(size - from));
    return found ? static_cast<const char*>(found) - text : -1;
}

qsizetype findNewline(const char16_t* text, qsizetype from, qsizetype size) {
    return QStringView(text, size).indexOf(u'\n', from);
}

// Calls visit(line) for each line of the text, in order.
template <typename Unit, typename Visit>
void scanIniLines(const Unit* text, qsizetype size, Visit&& visit) {
    qsizetype pos = 0;
    while (pos < size) {
        TIniLine line;
        line.start = pos;
        const qsizetype newline = findNewline(text, pos, size);
        line.terminated = newline >= 0;
        const qsizetype end = line.terminated ? newline : size;
        line.next = line.terminated ? newline + 1 : size;
        classifyIniLine(text, end, line);
        visit(line);
        pos = line.next;
    }
}

// A settings file's bytes as the scanner takes them: their encoding, the
// byte-order mark and the code units of the text.
class TIniText {
public:
    explicit TIniText(const QByteArray& bytes) : m_bytes(bytes), m_format(TextFormatOf(bytes)) {
        if (isUtf16()) {
            m_units16 = DecodeTextAs(m_format.encoding, textBytes());
            m_size = m_units16.size();
        } else {
            m_size = m_bytes.size() - m_format.markSize;
        }
    }

    const QByteArray& bytes() const { return m_bytes; }
    const TTextFormat& format() const { return m_format; }
    // The text's length in code units.
    qsizetype size() const { return m_size; }

    // Calls visit(line) for each line, in order.
    template <typename Visit> void forEachLine(Visit&& visit) const {
        if (isUtf16())
            scanIniLines(reinterpret_cast<const char16_t*>(m_units16.utf16()), m_size, visit);
        else
            scanIniLines(m_bytes.constData() + m_format.markSize, m_size, visit);
    }

    // The units [from, to) of the text, decoded.
    QString text(qsizetype from, qsizetype to) const {
        if (isUtf16())
            return m_units16.mid(from, to - from);
        return DecodeTextAs(m_format.encoding, textBytes().sliced(from, to - from));
    }
    // A code unit of the text.
    char16_t unit(qsizetype i) const {
        return isUtf16() ? m_units16[i].unicode()
                         : static_cast<uchar>(m_bytes[m_format.markSize + i]);
    }
    // Where unit i of the text lies among the file's bytes.
    qsizetype byteOffset(qsizetype i) const { return m_format.markSize + (isUtf16() ? 2 * i : i); }

    bool nameIs(const TIniLine& line, QStringView name) const {
        if (isUtf16())
            return QStringView(m_units16).sliced(line.nameStart, line.nameEnd - line.nameStart) ==
                   name;
        return text(line.nameStart, line.nameEnd) == name;
    }

private:
    bool isUtf16() const {
        return m_format.encoding == TTextEncoding::Utf16LE ||
               m_format.encoding == TTextEncoding::Utf16BE;
    }
    QByteArrayView textBytes() const { return QByteArrayView(m_bytes).sliced(m_format.markSize); }

    QByteArray m_bytes;
    TTextFormat m_format;
    QString m_units16; // the text's units, for UTF-16
    qsizetype m_size = 0;
};

// Where a key of a section lies in a file, and the lines a write needs.
struct TIniPlace {
    std::optional<TIniLine> entry;       // the key's first entry
    bool sectionFound = false;           // the section exists (the empty name always does)
    std::optional<TIniLine> lastOfFirst; // the first section's heading or its last line
                                         // that is neither blank nor a comment
    std::optional<TIniLine> firstLine;   // the file's first line and its last
    std::optional<TIniLine> lastLine;
};

TIniPlace findIni(const TIniText& text, const QString& section, const QString& key) {
    TIniPlace place;
    bool inSection = section.isEmpty();
    bool inFirst = inSection;
    place.sectionFound = inSection;
    text.forEachLine([&](const TIniLine& line) {
        if (!place.firstLine)
            place.firstLine = line;
        place.lastLine = line;
        if (line.kind == TIniLine::Header) {
            inSection = text.nameIs(line, section);
            inFirst = inSection && !place.sectionFound;
            if (inFirst) {
                place.sectionFound = true;
                place.lastOfFirst = line;
            }
            return;
        }
        if (!inSection)
            return;
        if (inFirst && (line.kind == TIniLine::Entry || line.kind == TIniLine::Other))
            place.lastOfFirst = line;
        if (line.kind == TIniLine::Entry && !place.entry && text.nameIs(line, key))
            place.entry = line;
    });
    return place;
}

// An entry's value as a read returns it (before the length limit).
QString iniValue(const TIniText& text, const TIniLine& line) {
    QString value = text.text(line.valueStart, line.valueEnd);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// A value as it is written: between double quotes when a read would
// otherwise trim it or take quotes off it.
QString iniValueText(const QString& value) {
    const bool quoted =
        !value.isEmpty() &&
        (isIniBlank(value.front().unicode()) || isIniBlank(value.back().unicode()) ||
         (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
          value.back() == value.front()));
    return quoted ? u'"' + value + u'"' : value;
}

// The line end of the file's first line; "\n" for a file without any.
QString iniLineEnd(const TIniText& text, const TIniPlace& place) {
    if (!place.firstLine || !place.firstLine->terminated)
        return QStringLiteral("\n");
    const qsizetype newline = place.firstLine->next - 1;
    return newline > 0 && text.unit(newline - 1) == u'\r' ? QStringLiteral("\r\n")
                                                          : QStringLiteral("\n");
}

// A section name that its heading gives back: no blank at either end (the
// heading's name runs to the last "]" of its line, so "]" may stand
// anywhere in it). The empty name is the part before the first heading.
bool isIniSectionName(const QString& name) {
    return name.isEmpty() ||
           (!isIniBlank(name.front().unicode()) && !isIniBlank(name.back().unicode()));
}

// A key that its entry gives back: not empty, no "=", no blank at either end,
// not read as a comment or a section heading.
bool isIniKey(const QString& key) {
    return !key.isEmpty() && !key.contains(u'=') && !isIniBlank(key.front().unicode()) &&
           !isIniBlank(key.back().unicode()) && key.front() != u';' && key.front() != u'#' &&
           key.front() != u'[';
}

// One change of a text: the units [from, to) replaced by `text`.
struct TIniEdit {
    qsizetype from = 0;
    qsizetype to = 0;
    QString text;
};

// The change that sets [section] key to value: the key's value changed
// where the key is, or a line added after the section's last entry (or its
// heading), or the section added at the end of the file after a blank line.
// Nothing when the value is already stored.
std::optional<TIniEdit> iniEdit(const TIniText& text, const QString& section, const QString& key,
                                const QString& value) {
    const TIniPlace place = findIni(text, section, key);
    const QString valueText = iniValueText(value);
    const QString eol = iniLineEnd(text, place);
    if (place.entry) {
        const TIniLine& line = *place.entry;
        if (iniValue(text, line) == value)
            return std::nullopt;
        // An empty value takes the blanks before the old one with it: a "\r"
        // among them would otherwise end the line as part of its line end.
        return TIniEdit{valueText.isEmpty() ? line.afterEquals : line.valueStart, line.valueEnd,
                        valueText};
    }
    const QString entry = key + u'=' + valueText + eol;
    if (place.sectionFound) {
        if (!place.lastOfFirst)
            return TIniEdit{0, 0, entry};
        const TIniLine& line = *place.lastOfFirst;
        return TIniEdit{line.next, line.next, line.terminated ? entry : eol + entry};
    }
    QString added;
    if (place.lastLine) {
        if (!place.lastLine->terminated)
            added += eol;
        if (place.lastLine->kind != TIniLine::Blank)
            added += eol;
    }
    added += u'[' + section + u']' + eol + entry;
    return TIniEdit{text.size(), text.size(), added};
}

// The text the file is meant to read as: its own with the change.
QString meantText(const TIniText& text, const TIniEdit& edit) {
    return text.text(0, edit.from) + edit.text + text.text(edit.to, text.size());
}

// Whether the bytes of a UTF-8 file with its mark are valid UTF-8 after it.
bool isValidAfterMark(const QByteArray& bytes, const TTextFormat& format) {
    const QByteArrayView text = QByteArrayView(bytes).sliced(format.markSize);
    return IsAscii(text) || TextFormatOf(text) == TTextFormat{TTextEncoding::Utf8, 0};
}

// The file's bytes with the change made in its own encoding: every other
// byte as it was. Nothing when a character of the change has no form in it,
// or when the bytes would read as another text than the one meant (a
// recognition of the encoding that the change turns).
std::optional<QByteArray> editedInPlace(const TIniText& text, const TIniEdit& edit) {
    TTextFormat format = text.format();
    // A file of ASCII alone reads the same in UTF-8, the program's own
    // encoding, which recognises itself again whatever the text added.
    if (format.encoding == TTextEncoding::Windows1252 && IsAscii(text.bytes()))
        format.encoding = TTextEncoding::Utf8;
    const std::optional<QByteArray> added = EncodeTextAs(format.encoding, edit.text);
    if (!added)
        return std::nullopt;
    QByteArray bytes = text.bytes();
    const qsizetype from = text.byteOffset(edit.from);
    bytes.replace(from, text.byteOffset(edit.to) - from, *added);

    // Every byte kept reads as before, and the change as itself, as long as
    // the encoding is recognised again (ASCII alone reads the same in any);
    // the change stands between ASCII characters or at a line's start, where
    // UTF-8 falls into step again. Bytes that were not valid UTF-8 after its
    // mark may read otherwise beside the change: the whole text is compared.
    const TTextFormat now = TextFormatOf(bytes);
    if (now != format && !(format.markSize == 0 && now.markSize == 0 && IsAscii(bytes)))
        return std::nullopt;
    if (format.encoding == TTextEncoding::Utf8 && format.markSize > 0 &&
        !isValidAfterMark(text.bytes(), format) && DecodeText(bytes) != meantText(text, edit))
        return std::nullopt;
    return bytes;
}

bool hasLineBreak(const QString& text) {
    return text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(u'\0'));
}

} // namespace

std::optional<QString> IniTextValue(const QByteArray& file, const QString& section,
                                    const QString& key) {
    const TIniText text(file);
    const TIniPlace place = findIni(text, section, key);
    if (!place.entry)
        return std::nullopt;
    return iniValue(text, *place.entry).left(kMaxIniValueLength);
}

std::optional<QByteArray> IniTextWithValue(const QByteArray& file, const QString& section,
                                           const QString& key, const QString& value) {
    // A line break would end the entry early and turn the rest into lines
    // of their own: refuse it rather than damage the file. So are names that
    // the file cannot give back as they stand.
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        !isIniSectionName(section) || !isIniKey(key))
        return std::nullopt;
    const TIniText old(file);
    const std::optional<TIniEdit> edit = iniEdit(old, section, key, value);
    if (!edit)
        return file;

    std::optional<QByteArray> bytes = editedInPlace(old, *edit);
    // Where the file's single-byte encoding cannot hold it, the whole text
    // goes into UTF-8, which can: one encoding throughout, every character
    // as it was.
    if (!bytes && old.format().encoding == TTextEncoding::Windows1252) {
        const QString meant = meantText(old, *edit);
        bytes = EncodeTextAs(TTextEncoding::Utf8, meant);
        if (bytes && DecodeText(*bytes) != meant)
            bytes.reset();
    }
    if (!bytes)
        return std::nullopt;

    // Only a text that reads back as written is given.
    const TIniText written(*bytes);
    const TIniPlace place = findIni(written, section, key);
    if (!place.entry || iniValue(written, *place.entry) != value)
        return std::nullopt;
    return bytes;
}

} // namespace kv32
