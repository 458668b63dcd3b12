// The settings file's write and read, with names and values of any bytes,
// over a file of any content and encoding: a write either stores what a
// read gives back, changing its own line or adding lines at one place and
// keeping every other line byte for byte and the file's encoding, or is
// refused and leaves the file untouched; the same write again leaves the
// file as it is.
#include "fuzz_support.h"
#include "kv32_ini.h"
#include "sysutils.h"
#include "textencoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

namespace {

// A folder in memory where there is one: the writes are many.
const QString& IniPath() {
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/cis_fuzz_ini-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/cis_fuzz_ini-XXXXXX"));
    static const QString path = folder.filePath(QStringLiteral("fuzz.INI"));
    return path;
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void SetFile(const QString& path, bool exists, const QByteArray& bytes) {
    QFile::remove(path);
    if (!exists)
        return;
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// A write, true when it stored the value, false when it was refused with the
// file left as it was.
bool Write(const QString& path, const QString& section, const QString& key, const QString& value) {
    const bool existed = QFileInfo::exists(path);
    const QByteArray before = FileBytes(path);
    try {
        WriteIniString(section, key, value, path);
        return true;
    } catch (const EIniFileException& error) {
        FUZZ_CHECK(error.Message() == QStringLiteral("Impossible d'\u00E9crire dans ") + path);
        FUZZ_CHECK(QFileInfo::exists(path) == existed);
        FUZZ_CHECK(FileBytes(path) == before);
        return false;
    }
}

// The text's lines, each with its line end: bytes of a file in a single-byte
// encoding or UTF-8, or decoded text.
template <typename Text> QList<Text> Lines(const Text& text) {
    QList<Text> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype newline = text.indexOf('\n', from);
        const qsizetype next = newline < 0 ? text.size() : newline + 1;
        lines.append(text.mid(from, next - from));
        from = next;
    }
    return lines;
}

template <typename Text> qsizetype LineEndSize(const Text& line) {
    if (line.endsWith('\n'))
        return line.size() >= 2 && line[line.size() - 2] == '\r' ? 2 : 1;
    return 0;
}

// A line that a write may add: a blank line before a new section, the new
// section's heading, the key's entry.
template <typename Text> bool AddedLine(const Text& line, const Text& section, const Text& key) {
    const Text text = line.left(line.size() - LineEndSize(line));
    return text.isEmpty() || text == Text("[") + section + Text("]") ||
           text.startsWith(key + Text("="));
}

// `after` is `before` with the key's line changed after its "=", or with
// lines added at one place (the last line gaining the line end it lacked):
// every other line is kept as it was.
template <typename Text>
void CheckOtherLinesKept(const Text& before, const Text& after, const Text& section,
                         const Text& key) {
    const QList<Text> a = Lines(before);
    const QList<Text> b = Lines(after);
    qsizetype same = 0;
    while (same < a.size() && same < b.size() && a[same] == b[same])
        ++same;
    qsizetype sameEnd = 0;
    while (sameEnd < a.size() - same && sameEnd < b.size() - same &&
           a[a.size() - 1 - sameEnd] == b[b.size() - 1 - sameEnd])
        ++sameEnd;
    const QList<Text> removed = a.mid(same, a.size() - same - sameEnd);
    QList<Text> added = b.mid(same, b.size() - same - sameEnd);
    FUZZ_CHECK(removed.size() <= 1);
    if (removed.size() == 1) {
        const Text& old = removed.front();
        FUZZ_CHECK(!added.isEmpty());
        const Text& now = added.front();
        const Text gained = now.mid(old.size());
        if (LineEndSize(old) == 0 && now.startsWith(old) && LineEndSize(gained) == gained.size() &&
            !gained.isEmpty()) {
            // The last line gained its line end; lines follow it.
            added.removeFirst();
        } else {
            // The key's line: the same up to its "=", and the same line end.
            FUZZ_CHECK(added.size() == 1);
            const qsizetype equals = old.indexOf('=');
            FUZZ_CHECK(equals >= 0);
            FUZZ_CHECK(now.left(equals + 1) == old.left(equals + 1));
            FUZZ_CHECK(now.right(LineEndSize(now)) == old.right(LineEndSize(old)));
            return;
        }
    }
    for (const Text& line : added)
        FUZZ_CHECK(AddedLine(line, section, key));
}

bool IsUtf16(const TTextFormat& format) {
    return format.encoding == TTextEncoding::Utf16LE || format.encoding == TTextEncoding::Utf16BE;
}

// A write keeps the file's encoding: its mark, UTF-16 in its byte order (a
// last odd byte staying last), UTF-8, Windows-1252. A file of ASCII alone
// reads the same in both UTF-8 and Windows-1252. A Windows-1252 file that
// cannot hold the text is rewritten whole in UTF-8. The lines are compared
// in the file's own bytes while it keeps its encoding (UTF-16 as its code
// units), as text where it became UTF-8. The value stands in the file's
// text as its encoding decodes it (a file of one encoding).
void CheckWrite(const QByteArray& before, const QByteArray& after, const QString& section,
                const QString& key, const QString& value) {
    FUZZ_CHECK(DecodeText(after).contains(value));
    if (before.isEmpty()) {
        FUZZ_CHECK(TextFormatOf(after) == (TTextFormat{TTextEncoding::Utf8, 0}) || IsAscii(after));
        CheckOtherLinesKept(before, after, section.toUtf8(), key.toUtf8());
        return;
    }
    const TTextFormat was = TextFormatOf(before);
    const TTextFormat is = TextFormatOf(after);
    const QByteArrayView textBefore = QByteArrayView(before).sliced(was.markSize);
    const QByteArrayView textAfter = QByteArrayView(after).sliced(is.markSize);
    FUZZ_CHECK(before.left(was.markSize) == after.left(is.markSize));
    if (IsUtf16(was)) {
        FUZZ_CHECK(is == was);
        FUZZ_CHECK(before.size() % 2 == after.size() % 2);
        if (before.size() % 2 == 1)
            FUZZ_CHECK(before.back() == after.back());
        CheckOtherLinesKept(DecodeTextAs(was.encoding, textBefore),
                            DecodeTextAs(is.encoding, textAfter), section, key);
        return;
    }
    const bool wasAscii = was.encoding == TTextEncoding::Windows1252 && IsAscii(before);
    if (was.encoding == TTextEncoding::Utf8 || wasAscii) {
        FUZZ_CHECK(is == was || IsAscii(after) ||
                   (wasAscii && is == TTextFormat{TTextEncoding::Utf8, 0}));
        CheckOtherLinesKept(textBefore.toByteArray(), textAfter.toByteArray(), section.toUtf8(),
                            key.toUtf8());
        return;
    }
    // Windows-1252 with some byte beyond ASCII.
    if (is == was) {
        const std::optional<QByteArray> section1252 =
            EncodeTextAs(TTextEncoding::Windows1252, section);
        const std::optional<QByteArray> key1252 = EncodeTextAs(TTextEncoding::Windows1252, key);
        FUZZ_CHECK(section1252 && key1252);
        CheckOtherLinesKept(before, after, *section1252, *key1252);
        return;
    }
    FUZZ_CHECK(is == (TTextFormat{TTextEncoding::Utf8, 0}));
    CheckOtherLinesKept(DecodeText(before), DecodeText(after), section, key);
}

} // namespace

// Input: a flags byte, then the lengths and bytes of a section, a key and a
// value (UTF-8, invalid sequences included), then the file's first content.
// Flags: 1 the file exists; 2 a value beyond what a read returns; 4 and 8
// the content's encoding: none (its bytes as they come), UTF-16
// little-endian or big-endian with its mark (the bytes read as UTF-8), or
// Windows-1252 (a first comment line with "é" in that encoding, then the
// bytes); 16 an odd last byte after UTF-16.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    const QString section = QString::fromUtf8(input.Bytes(input.Byte() % 16));
    const QString key = QString::fromUtf8(input.Bytes(input.Byte() % 16));
    QString value = QString::fromUtf8(input.Bytes(input.Byte() % 64));
    if (flags & 2)
        value = value.repeated(2100 / (value.size() + 1) + 1); // beyond what a read returns
    QByteArray content = input.Rest();
    switch ((flags >> 2) & 3) {
    case 1:
        content = "\xFF\xFE" + *EncodeTextAs(TTextEncoding::Utf16LE, QString::fromUtf8(content));
        break;
    case 2:
        content = "\xFE\xFF" + *EncodeTextAs(TTextEncoding::Utf16BE, QString::fromUtf8(content));
        break;
    case 3:
        content = "; r\xE9glages\r\n" + content;
        break;
    }
    if ((flags & 16) && ((flags >> 2) & 3) != 0 && ((flags >> 2) & 3) != 3)
        content += 'x';
    const QString& path = IniPath();
    SetFile(path, flags & 1, content);

    // An entry of the file's first content ("[P]" "Q=", when the fuzzer
    // writes it) outlives the writes of other entries.
    const QString fallback = QStringLiteral("<absent>");
    const QString probe = ReadIniString(QStringLiteral("P"), QStringLiteral("Q"), fallback, path);
    const bool probed = !(section == QStringLiteral("P") && key == QStringLiteral("Q"));

    const QByteArray before = FileBytes(path);
    if (!Write(path, section, key, value))
        return 0;
    const QByteArray written = FileBytes(path);
    CheckWrite(before, written, section, key, value);
    FUZZ_CHECK(Write(path, section, key, value));
    FUZZ_CHECK(FileBytes(path) == written);
    if (probed)
        FUZZ_CHECK(ReadIniString(QStringLiteral("P"), QStringLiteral("Q"), fallback, path) ==
                   probe);
    FUZZ_CHECK(ReadIniString(section, key, fallback, path) == value.left(2047));

    // A second entry leaves the first as it was, and the reverse.
    const QString otherSection = QStringLiteral("Form_CIS_test");
    const QString otherKey = QStringLiteral("Key");
    if (section == otherSection && key == otherKey)
        return 0;
    FUZZ_CHECK(Write(path, otherSection, otherKey, QStringLiteral("1:2:3:4")));
    const QByteArray third = FileBytes(path);
    CheckWrite(written, third, otherSection, otherKey, QStringLiteral("1:2:3:4"));
    FUZZ_CHECK(ReadIniString(section, key, fallback, path) == value.left(2047));
    FUZZ_CHECK(ReadIniString(otherSection, otherKey, fallback, path) == "1:2:3:4");
    FUZZ_CHECK(Write(path, section, key, QStringLiteral("second")));
    CheckWrite(third, FileBytes(path), section, key, QStringLiteral("second"));
    FUZZ_CHECK(ReadIniString(section, key, fallback, path) == "second");
    FUZZ_CHECK(ReadIniString(otherSection, otherKey, fallback, path) == "1:2:3:4");
    if (probed)
        FUZZ_CHECK(ReadIniString(QStringLiteral("P"), QStringLiteral("Q"), fallback, path) ==
                   probe);
    return 0;
}
