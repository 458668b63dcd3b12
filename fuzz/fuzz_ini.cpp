// The settings file's write and read, with names and values of any bytes,
// over a file of any content: a write either stores what a read gives back,
// changing its own line or adding lines at one place and keeping every other
// line byte for byte, or is refused and leaves the file untouched; the same
// write again leaves the file as it is.
#include "fuzz_support.h"
#include "kv32_ini.h"
#include "sysutils.h"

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

// The text's lines, each with its line end.
QList<QByteArray> Lines(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype from = 0;
    while (from < text.size()) {
        const qsizetype newline = text.indexOf('\n', from);
        const qsizetype next = newline < 0 ? text.size() : newline + 1;
        lines.append(text.mid(from, next - from));
        from = next;
    }
    return lines;
}

QByteArray LineEnd(const QByteArray& line) {
    return line.endsWith("\r\n") ? QByteArray("\r\n")
           : line.endsWith('\n') ? QByteArray("\n")
                                 : QByteArray();
}

// A line that a write may add: a blank line before a new section, the new
// section's heading, the key's entry.
bool AddedLine(const QByteArray& line, const QByteArray& section, const QByteArray& key) {
    const QByteArray text = line.left(line.size() - LineEnd(line).size());
    return text.isEmpty() || text == '[' + section + ']' || text.startsWith(key + '=');
}

// `after` is `before` with the key's line changed after its "=", or with
// lines added at one place (the last line gaining the line end it lacked):
// every other line is kept byte for byte.
void CheckOtherLinesKept(const QByteArray& before, const QByteArray& after,
                         const QByteArray& section, const QByteArray& key) {
    // A byte-order mark stays, before the first line.
    const QByteArray bom("\xEF\xBB\xBF");
    FUZZ_CHECK(before.startsWith(bom) == after.startsWith(bom));
    const qsizetype skip = before.startsWith(bom) ? bom.size() : 0;
    const QList<QByteArray> a = Lines(before.mid(skip));
    const QList<QByteArray> b = Lines(after.mid(skip));
    qsizetype same = 0;
    while (same < a.size() && same < b.size() && a[same] == b[same])
        ++same;
    qsizetype sameEnd = 0;
    while (sameEnd < a.size() - same && sameEnd < b.size() - same &&
           a[a.size() - 1 - sameEnd] == b[b.size() - 1 - sameEnd])
        ++sameEnd;
    QList<QByteArray> removed = a.mid(same, a.size() - same - sameEnd);
    QList<QByteArray> added = b.mid(same, b.size() - same - sameEnd);
    FUZZ_CHECK(removed.size() <= 1);
    if (removed.size() == 1) {
        const QByteArray& old = removed.front();
        FUZZ_CHECK(!added.isEmpty());
        const QByteArray& now = added.front();
        const QByteArray gained = now.mid(old.size());
        if (!old.endsWith('\n') && now.startsWith(old) && (gained == "\n" || gained == "\r\n")) {
            // The last line gained its line end; lines follow it.
            added.removeFirst();
        } else {
            // The key's line: the same up to its "=", and the same line end.
            FUZZ_CHECK(added.size() == 1);
            const qsizetype equals = old.indexOf('=');
            FUZZ_CHECK(equals >= 0);
            FUZZ_CHECK(now.left(equals + 1) == old.left(equals + 1));
            FUZZ_CHECK(LineEnd(now) == LineEnd(old));
            return;
        }
    }
    for (const QByteArray& line : added)
        FUZZ_CHECK(AddedLine(line, section, key));
}

} // namespace

// Input: a flags byte, then the lengths and bytes of a section, a key and a
// value (UTF-8, invalid sequences included), then the file's first content.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TFuzzInput input(data, size);
    const std::uint8_t flags = input.Byte();
    const QString section = QString::fromUtf8(input.Bytes(input.Byte() % 16));
    const QString key = QString::fromUtf8(input.Bytes(input.Byte() % 16));
    QString value = QString::fromUtf8(input.Bytes(input.Byte() % 64));
    if (flags & 2)
        value = value.repeated(2100 / (value.size() + 1) + 1); // beyond what a read returns
    const QByteArray content = input.Rest();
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
    CheckOtherLinesKept(before, written, section.toUtf8(), key.toUtf8());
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
    FUZZ_CHECK(ReadIniString(section, key, fallback, path) == value.left(2047));
    FUZZ_CHECK(ReadIniString(otherSection, otherKey, fallback, path) == "1:2:3:4");
    FUZZ_CHECK(Write(path, section, key, QStringLiteral("second")));
    FUZZ_CHECK(ReadIniString(section, key, fallback, path) == "second");
    FUZZ_CHECK(ReadIniString(otherSection, otherKey, fallback, path) == "1:2:3:4");
    if (probed)
        FUZZ_CHECK(ReadIniString(QStringLiteral("P"), QStringLiteral("Q"), fallback, path) ==
                   probe);
    return 0;
}
