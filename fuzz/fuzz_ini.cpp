// The settings file's write and read, with names and values of any bytes,
// over a file of any content: a write either stores what a read gives back
// and keeps the other entries, or is refused and leaves the file untouched.
#include "fuzz_support.h"
#include "kv32_ini.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    if (!Write(path, section, key, value))
        return 0;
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
