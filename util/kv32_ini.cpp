#include "kv32_ini.h"
#include "kv32_ini_private.h"

#include "dialogs.h"
#include "forms.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cmath>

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

bool sameNameIgnoringAsciiCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (lower(a[i].unicode()) != lower(b[i].unicode()))
            return false;
    return true;
}

// Whether `path` names the running program or its settings file: the same
// file (a link, a hard link), or the same name in the program's folder but
// for the case of the letters A to Z, which is the same file where names
// ignore case and which the folder's lookup takes for it elsewhere.
bool isProgramsOwnFile(const QString& path) {
    const QFileInfo target(path);
    for (const QString& own : {AppExePath(), GetIniFileName()}) {
        if (own.isEmpty())
            continue;
        const QFileInfo ownInfo(own);
        if (ownInfo.exists() && target.exists() && kv32::SameFile(path, own))
            return true;
        if (sameNameIgnoringAsciiCase(target.fileName(), ownInfo.fileName()) &&
            (target.absolutePath() == ownInfo.absolutePath() ||
             kv32::SameFile(target.absolutePath(), ownInfo.absolutePath())))
            return true;
    }
    return false;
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
    const std::optional<QByteArray> data = kv32::ReadFileContent(fileName);
    if (!data)
        return defaultValue;
    return kv32::IniTextValue(*data, section, key).value_or(defaultValue);
}

void WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& iniFileName) {
    const QString fileName = iniFileName.isEmpty() ? GetIniFileName() : iniFileName;
    if (fileName.isEmpty())
        throwCannotWrite(fileName);
    // The file is read and changed under one lock, so that programs writing
    // it at the same moment each change a whole file. It is replaced at once
    // through a temporary file beside it where the folder allows, written in
    // place otherwise; a failed write leaves it as it was, and a value stored
    // already leaves it untouched.
    const kv32::TChangeResult result = kv32::ChangeFileContent(
        fileName,
        [&](const QByteArray& old) { return kv32::IniTextWithValue(old, section, key, value); },
        QDateTime());
    if (result != kv32::TChangeResult::Written && result != kv32::TChangeResult::Kept)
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
    // The running program and its settings file are never replaced.
    if (isProgramsOwnFile(target))
        return false;
    if (to.exists() && (kv32::SameFile(source, target) || !kv32::IsWritableFile(target)))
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
    return kv32::ReplaceFileContent(target, bytes, from.lastModified());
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
