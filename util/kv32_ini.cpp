#include "kv32_ini.h"

#include "dialogs.h"
#include "forms.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// ---------------------------------------------------------------------------
// Paths
// ---------------------------------------------------------------------------

bool isFolderEnd(QChar c, bool windowsRules) {
    return c == u'/' || (windowsRules && (c == u'\\' || c == u':'));
}

// Index of the last character that ends a folder part, or -1.
qsizetype lastFolderEnd(const QString& path, bool windowsRules) {
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        if (isFolderEnd(path[i], windowsRules))
            return i;
    }
    return -1;
}

// Index of the dot that starts the file name's extension, or -1. A dot in a
// folder name is no extension.
qsizetype extensionDot(const QString& path, bool windowsRules) {
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > lastFolderEnd(path, windowsRules) ? dot : -1;
}

QString& testAppPath() {
    static QString path;
    return path;
}

// ---------------------------------------------------------------------------
// Settings file
// ---------------------------------------------------------------------------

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

// What a read returns at most, as the system's profile reader does.
constexpr qsizetype kMaxIniValueLength = 2047;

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

[[noreturn]] void throwCannotWrite(const QString& fileName) {
    throw EIniFileException(QStringLiteral("Impossible d'écrire dans ") + fileName);
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

QSize& testWorkArea() {
    static QSize size;
    return size;
}

// Coordinates and sizes handed to the window stay in the range the window
// system can hold, whatever the settings file says.
int windowCoordinate(int value) {
    return std::clamp(value, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The window's outer rectangle: its own and the frame the window manager
// settled around it (none before the window is framed; see forms.h).
QString geometryValue(const QWidget* form) {
    const QRect outer = OuterGeometry(form);
    return QStringLiteral("%1:%2:%3:%4")
        .arg(outer.x())
        .arg(outer.y())
        .arg(outer.width())
        .arg(outer.height());
}

int outerLeft(const QWidget* form) {
    return OuterGeometry(form).x();
}
int outerTop(const QWidget* form) {
    return OuterGeometry(form).y();
}
int outerWidth(const QWidget* form) {
    return OuterGeometry(form).width();
}
int outerHeight(const QWidget* form) {
    return OuterGeometry(form).height();
}

void setOuterLeft(QWidget* form, int left) {
    SetOuterPosition(form, QPoint(windowCoordinate(left), outerTop(form)));
}

void setOuterTop(QWidget* form, int top) {
    SetOuterPosition(form, QPoint(outerLeft(form), windowCoordinate(top)));
}

void setOuterWidth(QWidget* form, int width) {
    SetOuterSize(form, QSize(windowCoordinate(width), outerHeight(form)));
}

void setOuterHeight(QWidget* form, int height) {
    SetOuterSize(form, QSize(outerWidth(form), windowCoordinate(height)));
}

// ---------------------------------------------------------------------------
// Files and dates
// ---------------------------------------------------------------------------

std::filesystem::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Whether two existing paths name one file: the same path spelt otherwise,
// a link to it, a hard link, a case variant where names ignore case.
bool sameFile(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    if (!canonicalA.isEmpty() &&
        canonicalA.compare(QFileInfo(b).canonicalFilePath(),
                           kWindowsPathRules ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), error) && !error;
}

// Whether the program may change the existing file at `path`: a file (a
// link counts when it leads to one) that the user may write and that has a
// write permission for someone. A file without any is read-only for every
// user, root included, who may otherwise write anything.
bool isWritableFile(const QString& path) {
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) == 0;
#else
    const QFileInfo info(path);
    return info.isFile() && info.isWritable();
#endif
}

#ifdef Q_OS_UNIX
// Gives the open file `fd` the owner, group and permission bits of `like`;
// false when they cannot all be given (an ordinary user cannot give a file
// to someone else, nor always keep a set-group bit).
bool takeIdentity(int fd, const struct stat& like) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid != like.st_uid || now.st_gid != like.st_gid) {
        if (::fchown(fd, now.st_uid == like.st_uid ? uid_t(-1) : like.st_uid,
                     now.st_gid == like.st_gid ? gid_t(-1) : like.st_gid) != 0)
            return false;
    }
    if (::fchmod(fd, like.st_mode & 07777) != 0 || ::fstat(fd, &now) != 0)
        return false;
    return now.st_uid == like.st_uid && now.st_gid == like.st_gid &&
           (now.st_mode & 07777) == (like.st_mode & 07777);
}
#endif

// Writes `bytes` over the existing file at `path`, which keeps its identity
// (the same file, owner and permissions). The space that a longer content
// needs is reserved first, where the file system can, so that a full disk
// stops the write before it begins; a write that fails on the way puts the
// former content back. False when the file could not be written.
bool writeInPlace(const QString& path, const QByteArray& bytes, const QDateTime& lastWrite) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) // no truncation
        return false;
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
#ifdef Q_OS_LINUX
    if (bytes.size() > old.size() &&
        ::fallocate(file.handle(), FALLOC_FL_KEEP_SIZE, old.size(), bytes.size() - old.size()) !=
            0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
#endif
    const auto writeAll = [&](const QByteArray& content) {
        return file.seek(0) && file.write(content) == content.size() &&
               file.resize(content.size()) && file.flush();
    };
    if (!writeAll(bytes)) {
        writeAll(old);
        return false;
    }
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0) {
        writeAll(old);
        return false;
    }
#endif
    // Only the owner may set the date: for others the file keeps the time of
    // the write.
    if (lastWrite.isValid())
        file.setFileTime(lastWrite, QFileDevice::FileModificationTime);
    return true;
}

// Makes `bytes` the content of the file at `path`, creating it when it does
// not exist; an existing file must be writable (isWritableFile). Where its
// folder takes a new file, the content goes to a temporary file beside it,
// given the existing file's owner, group and permissions, which replaces it
// at once: a failure leaves it as it was. Where the folder takes no new file,
// or the temporary file cannot be given the existing one's owner (a user
// writing a file that someone else owns), the existing file is written in
// place (writeInPlace). A link is followed: the file it leads to is written.
// `lastWrite`, when valid, becomes the file's last-write time. False when
// nothing could be written.
bool replaceFileContent(const QString& path, const QByteArray& bytes, const QDateTime& lastWrite) {
    const QFileInfo info(path);
    const bool exists = info.exists();
    if (exists && !isWritableFile(path))
        return false;
    const QString target = exists ? info.canonicalFilePath() : path;
    if (target.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    struct stat existing {};
    if (exists && ::stat(QFile::encodeName(target).constData(), &existing) != 0)
        return false;
#endif
    {
        QSaveFile out(target);
        if (out.open(QIODevice::WriteOnly)) {
#ifdef Q_OS_UNIX
            const bool sameIdentity = !exists || takeIdentity(out.handle(), existing);
#else
            const bool sameIdentity = true;
#endif
            if (sameIdentity) {
                if (out.write(bytes) != bytes.size() || !out.flush()) {
                    out.cancelWriting();
                    return false;
                }
                // Set after the last write, so that nothing written later
                // moves it.
                if (lastWrite.isValid())
                    out.setFileTime(lastWrite, QFileDevice::FileModificationTime);
                return out.commit();
            }
            out.cancelWriting();
        } else if (!exists) {
            return false;
        }
    }
    return writeInPlace(target, bytes, lastWrite);
}

bool sameNameIgnoringAsciiCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lower(a[i].unicode()) != lower(b[i].unicode()))
            return false;
    return true;
}

// "*" any run of characters, "?" one character, everything else literal.
QRegularExpression wildcardExpression(const QString& pattern) {
    QString expression;
    for (QChar c : pattern) {
        if (c == u'*')
            expression += QStringLiteral(".*");
        else if (c == u'?')
            expression += u'.';
        else
            expression += QRegularExpression::escape(QString(c));
    }
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (kWindowsPathRules)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(QRegularExpression::anchoredPattern(expression), options);
}

// The DOS date-time: year - 1980 in bits 25-31, month 21-24, day 16-20,
// hour 11-15, minute 5-10, seconds / 2 in 0-4. 0 when the year lies outside
// 1980-2107.
quint32 packDosDateTime(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    if (!d.isValid() || !t.isValid() || d.year() < 1980 || d.year() > 2107)
        return 0;
    return (quint32(d.year() - 1980) << 25) | (quint32(d.month()) << 21) |
           (quint32(d.day()) << 16) | (quint32(t.hour()) << 11) | (quint32(t.minute()) << 5) |
           quint32(t.second() / 2);
}

TDateTime unpackDosDateTime(quint32 dos) {
    const QDate date(int(dos >> 25) + 1980, int((dos >> 21) & 0xF), int((dos >> 16) & 0x1F));
    const QTime time(int((dos >> 11) & 0x1F), int((dos >> 5) & 0x3F), int(dos & 0x1F) * 2);
    if (!date.isValid() || !time.isValid())
        return 0;
    return QDateTimeToTDateTime(QDateTime(date, time));
}

const QDate& dayZero() {
    static const QDate day(1899, 12, 30);
    return day;
}

constexpr qint64 kMsecsPerDay = 86400000;

} // namespace

// ---------------------------------------------------------------------------
// Program folder, name and settings file
// ---------------------------------------------------------------------------

QString AppFolderFor(const QString& exePath, bool windowsRules) {
    QString folder = exePath.left(lastFolderEnd(exePath, windowsRules) + 1);
    if (windowsRules) {
        // Plain ASCII lower-casing: accented capitals stay as they are.
        for (QChar& c : folder) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
    }
    const bool endsWithDelimiter =
        folder.endsWith(u'/') || (windowsRules && folder.endsWith(u'\\'));
    if (!endsWithDelimiter)
        folder += windowsRules ? u'\\' : u'/';
    return folder;
}

QString AppNameFor(const QString& exePath, bool windowsRules) {
    QString name = exePath.mid(lastFolderEnd(exePath, windowsRules) + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

QString IniFileNameFor(const QString& exePath, bool windowsRules) {
    if (exePath.isEmpty())
        return QString();
    const qsizetype dot = extensionDot(exePath, windowsRules);
    return (dot >= 0 ? exePath.left(dot) : exePath) + QStringLiteral(".INI");
}

void SetAppPathForTesting(const QString& exePath) {
    testAppPath() = exePath;
}

QString AppExePath() {
    if (!testAppPath().isEmpty())
        return testAppPath();
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

QString GetAppFolder() {
    return AppFolderFor(AppExePath(), kWindowsPathRules);
}

QString GetAppName() {
    return AppNameFor(AppExePath(), kWindowsPathRules);
}

QString GetIniFileName() {
    try {
        return IniFileNameFor(AppExePath(), kWindowsPathRules);
    } catch (...) {
        return QString();
    }
}

QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& iniFileName) {
    const QString fileName = iniFileName.isEmpty() ? GetIniFileName() : iniFileName;
    if (fileName.isEmpty())
        return defaultValue;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return defaultValue;
    const QList<TIniLine> lines = scanIni(data);
    const TIniPlace place = findIni(lines, section.toUtf8(), key.toUtf8());
    if (place.entry < 0)
        return defaultValue;
    return iniValue(data, lines[place.entry]).left(kMaxIniValueLength);
}

void WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& iniFileName) {
    const QString fileName = iniFileName.isEmpty() ? GetIniFileName() : iniFileName;
    if (fileName.isEmpty())
        throwCannotWrite(fileName);
    // A line break would end the entry early and turn the rest into lines
    // of their own: refuse it rather than damage the file. So are names that
    // the file cannot give back as they stand.
    const QByteArray section8 = section.toUtf8();
    const QByteArray key8 = key.toUtf8();
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        !isIniSectionName(section8) || !isIniKey(key8))
        throwCannotWrite(fileName);

    QByteArray old;
    const bool exists = QFileInfo::exists(fileName);
    if (exists) {
        if (!isWritableFile(fileName))
            throwCannotWrite(fileName);
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly))
            throwCannotWrite(fileName);
        old = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throwCannotWrite(fileName);
    }

    const QByteArray text = iniWithValue(old, section8, key8, value);
    if (exists && text == old)
        return; // stored already: the file stays as it is
    // Only a text that reads back as written replaces the file.
    const QList<TIniLine> lines = scanIni(text);
    const TIniPlace place = findIni(lines, section8, key8);
    if (place.entry < 0 || iniValue(text, lines[place.entry]) != value)
        throwCannotWrite(fileName);

    // Replaced at once through a temporary file beside it where the folder
    // allows, written in place otherwise; a failed write leaves it as it was.
    if (!replaceFileContent(fileName, text, QDateTime()))
        throwCannotWrite(fileName);
}

// ---------------------------------------------------------------------------
// Window geometry
// ---------------------------------------------------------------------------

TarrayOfString SplitText(const QString& text, const QString& separator) {
    TarrayOfString parts;
    qsizetype from = 0;
    if (!separator.isEmpty()) {
        for (;;) {
            const qsizetype at = text.indexOf(separator, from, Qt::CaseSensitive);
            if (at < 0)
                break;
            parts.append(text.mid(from, at - from));
            from = at + separator.size();
        }
    }
    if (from < text.size())
        parts.append(text.mid(from));
    return parts;
}

int StrictStrToInt(const QString& text) {
    const auto fail = [&]() {
        throw EConvertError(QStringLiteral("''") + text +
                            QStringLiteral("'' n'est pas une valeur entière valide"));
    };
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative)
        i = 1;
    if (i == text.size())
        fail();
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            fail();
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > qint64(INT_MAX) + 1)
            fail();
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > INT_MAX)
        fail();
    return int(result);
}

QSize WorkAreaSize() {
    if (testWorkArea().isValid())
        return testWorkArea();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    return QSize(INT_MAX, INT_MAX); // no screen: nothing to keep the window within
}

void SetWorkAreaForTesting(const QSize& size) {
    testWorkArea() = size;
}

void SaveFormGeometry(QWidget* form, const QString& iniFileName) {
    const QString fileName = iniFileName.isEmpty() ? GetIniFileName() : iniFileName;
    WriteIniString(GetAppName(), form->objectName(), geometryValue(form), fileName);
}

void RestoreFormGeometry(QWidget* form, const QString& iniFileName) {
    const QString fileName = iniFileName.isEmpty() ? GetIniFileName() : iniFileName;
    // No stored value holds a line break: this default says the entry is
    // absent.
    const QString absent = QStringLiteral("\n");
    const QString stored = ReadIniString(GetAppName(), form->objectName(), absent, fileName);
    // With no entry the parts are the window's own geometry. Applying a
    // value the window has already changes nothing and is left out, so only
    // the bounds act: a window that the window manager has not framed yet
    // keeps its own size, and its outer size is what the frame makes of it.
    // A stored value is always applied, and its size is an outer size.
    const bool own = stored == absent;
    const TarrayOfString parts = SplitText(own ? geometryValue(form) : stored, QStringLiteral(":"));
    // A missing part is converted as an empty one, and fails the same way.
    const auto part = [&](qsizetype i) {
        return StrictStrToInt(i < parts.size() ? parts[i] : QString());
    };
    const auto apply = [&](void (*set)(QWidget*, int), int value, int (*get)(const QWidget*)) {
        if (!own || value != get(form))
            set(form, value);
    };

    apply(setOuterLeft, part(0), outerLeft);
    if (outerLeft(form) > WorkAreaSize().width())
        setOuterLeft(form, WorkAreaSize().width() - outerWidth(form));

    apply(setOuterTop, part(1), outerTop);
    if (outerTop(form) < 0)
        setOuterTop(form, 0);

    apply(setOuterWidth, part(2), outerWidth);
    if (outerWidth(form) > WorkAreaSize().width())
        setOuterWidth(form, WorkAreaSize().width());

    apply(setOuterHeight, part(3), outerHeight);
    if (outerHeight(form) > WorkAreaSize().height())
        setOuterHeight(form, WorkAreaSize().height());
}

// ---------------------------------------------------------------------------
// Message, shell and file routines
// ---------------------------------------------------------------------------

void ShowMsg(const QString& text) {
    TDialogRequest request;
    request.type = TMsgDlgType::mtCustom;
    request.caption = ApplicationTitle();
    request.text = text;
    request.buttons = {{QStringLiteral("OK"), mrOk}};
    request.defaultIndex = 0;
    request.escapeResult = mrOk;
    ShowDialog(request);
}

void ShellOpen(const QString& address) {
    // An address is taken as it stands: nothing in it is decoded, and no
    // "#" or "?" is looked for again.
    const QUrl url = QDir::isAbsolutePath(address) ? QUrl::fromLocalFile(address)
                                                   : QUrl(address, QUrl::StrictMode);
    QDesktopServices::openUrl(url);
}

QString AddressComponent(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString FormatAddress(const QString& pattern, const QString& value) {
    const qsizetype at = pattern.indexOf(QStringLiteral("%s"));
    if (at < 0)
        return pattern;
    return pattern.left(at) + AddressComponent(value) + pattern.mid(at + 2);
}

void ShellOpenFmt(const QString& pattern, const QString& value) {
    ShellOpen(FormatAddress(pattern, value));
}

bool FileCopy(const QString& source, const QString& target) {
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (!from.exists() || from.isDir() || to.isDir())
        return false;
    if (to.exists() && (sameFile(source, target) || !isWritableFile(target)))
        return false;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return false;
    // The copy replaces the target only when complete, through a temporary
    // file beside it, or is written over it where its folder takes no new
    // file; a failure leaves an existing target as it was.
    return replaceFileContent(target, bytes, from.lastModified());
}

QString FolderFileIgnoringCase(const QString& folder, const QString& name) {
    const QString exact = folder + name;
    if (kWindowsPathRules || FileExists(exact))
        return exact;
    QStringList variants;
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    for (const QString& entry : names)
        if (sameNameIgnoringAsciiCase(entry, name))
            variants.append(entry);
    std::sort(variants.begin(), variants.end()); // by code unit, whatever the locale
    for (const QString& entry : variants)
        if (FileExists(folder + entry))
            return folder + entry;
    return exact;
}

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

QDateTime TDateTimeToQDateTime(TDateTime value) {
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6) // beyond year 10000
        return QDateTime();
    // The integral part counts days (backwards when negative); the fraction,
    // whatever the sign, is the time of day.
    const double days = std::trunc(value);
    qint64 msecs = qRound64(std::fabs(value - days) * double(kMsecsPerDay));
    QDate date = dayZero().addDays(qint64(days));
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QDate TDateTimeToQDate(TDateTime value) {
    return TDateTimeToQDateTime(value).date();
}

TDateTime QDateTimeToTDateTime(const QDateTime& value) {
    if (!value.isValid())
        return 0;
    const QDateTime local = value.toLocalTime();
    const double days = double(dayZero().daysTo(local.date()));
    const double time = double(local.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    return days >= 0 ? days + time : days - time;
}

TDateTime GetFileDate(const QString& fileName) {
    const qsizetype cut = lastFolderEnd(fileName, kWindowsPathRules);
    const QString folder = fileName.left(cut + 1);
    const QString name = fileName.mid(cut + 1);
    if (name.isEmpty())
        return 0;

    QDateTime lastWrite;
    if (!name.contains(u'*') && !name.contains(u'?')) {
        const QFileInfo info(fileName);
        if (!info.exists())
            return 0;
        lastWrite = info.lastModified();
    } else {
        const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
        const QRegularExpression match = wildcardExpression(name);
        const QStringList entries = dir.entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& entry : entries) {
            if (match.match(entry).hasMatch()) {
                lastWrite = QFileInfo(dir, entry).lastModified();
                break;
            }
        }
    }
    if (!lastWrite.isValid())
        return 0;
    const quint32 dos = packDosDateTime(lastWrite.toLocalTime());
    return dos == 0 ? 0 : unpackDosDateTime(dos);
}
