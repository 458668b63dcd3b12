// Shared utility routines: program folder and name, settings file, window
// geometry, messages, shell and file routines.
//
// Every routine does its work at once and keeps nothing between calls; only
// the two test seams below hold a value.
#pragma once

#include "sysutils.h" // EConvertError, EIniFileException

#include <QDate>
#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// ---------------------------------------------------------------------------
// Program folder, name and settings file
// ---------------------------------------------------------------------------

// Whether the running system uses Windows path rules: "\", "/" and the ":"
// after a drive letter end a folder part, and file names ignore case.
#ifdef Q_OS_WIN
inline constexpr bool kWindowsPathRules = true;
#else
inline constexpr bool kWindowsPathRules = false;
#endif

// The same three names derived from any executable path.
// windowsRules: "\", "/" and ":" end a folder part and the folder is turned
// to lower case (A-Z only); otherwise only "/" ends a folder part and the
// folder keeps its case.
QString AppFolderFor(const QString& exePath, bool windowsRules);
QString AppNameFor(const QString& exePath, bool windowsRules);
QString IniFileNameFor(const QString& exePath, bool windowsRules);

// Makes the three routines below work from the given executable path instead
// of the running program's (tests point them into a temporary folder).
// An empty path goes back to the running program.
void SetAppPathForTesting(const QString& exePath);

// The executable's full path (native separators), or the test path when set.
QString AppExePath();

// The program folder, ending with the path delimiter.
QString GetAppFolder();
// The executable's file name without its extension, case unchanged.
QString GetAppName();
// The executable's path with its extension replaced by ".INI"; empty when it
// cannot be formed. Never raises.
QString GetIniFileName();

// The value stored under [section] key, at most 2047 characters; the default
// when the file, the section or the key is missing (or the file cannot be
// read). Names are compared exactly; blanks around the key and the value are
// not part of them, nor is a pair of double or single quotes around the
// value. The file may be UTF-8 or UTF-16 with a byte-order mark, UTF-8
// without one, or Windows-1252. An empty iniFileName means GetIniFileName().
// Raises nothing.
QString ReadIniString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& iniFileName = QString());

// Stores value under [section] key: changes the value on the key's line, or
// adds the key after its section's last entry, or adds the section at the
// end of the file; every other line stays as it was, byte for byte, and a
// value stored already leaves the file untouched. A value with a blank at
// either end, or between a pair of quotes, is written between double quotes,
// so that it reads back as it is. The file keeps its encoding (a
// Windows-1252 file that cannot hold the value becomes UTF-8 whole).
// The file is read and written under a lock that every writer of it here
// takes, so that programs writing it at once each change a whole file. It
// keeps its owner, group, permissions, access list and extended attributes;
// it is replaced through a temporary file beside it, or written in place
// where its folder takes no new file, where the temporary file cannot be
// given all that, where it has a second name and where it cannot be
// replaced (a file mounted in its place). Raises EIniFileException
// "Impossible d'écrire dans %s", the file left as it was, when the file
// cannot be written (a file without write permission for anyone is
// read-only, for root too), and for a text that a read would not give back
// as written: a line break or NUL in any of the three texts, blanks at
// either end of a name, an empty key, "=" in a key, a key read as a comment
// or a section, an unpaired surrogate outside UTF-16.
void WriteIniString(const QString& section, const QString& key, const QString& value,
                    const QString& iniFileName = QString());

// ---------------------------------------------------------------------------
// Window geometry
// ---------------------------------------------------------------------------

// A dynamic array of strings indexed from 0; its size is the number of parts.
using TarrayOfString = QStringList;

// Cuts text at each leftmost, non-overlapping occurrence of separator
// (case-sensitive). Empty leading and inner parts are kept, an empty last
// part is not; an empty separator never matches.
TarrayOfString SplitText(const QString& text, const QString& separator);

// Strict text to integer: an optional "-" and decimal digits, within the
// signed 32-bit range. Raises EConvertError
// "''%s'' n'est pas une valeur entière valide" otherwise.
int StrictStrToInt(const QString& text);

// Writes "Left:Top:Width:Height" of the window's outer rectangle under
// [GetAppName()] objectName(). Errors of WriteIniString pass through.
void SaveFormGeometry(QWidget* form, const QString& iniFileName = QString());

// Reads that value back (the current geometry when absent) and applies its
// four parts one at a time, bounded by the primary screen's work area. A part
// that is not an integer (or missing) raises EConvertError; the parts before
// it stay applied. The stored width and height are outer sizes: before a
// window manager has framed the window they are kept as the outer size asked
// for (SetOuterSize, forms.h), and the window's first centring applies them.
// With no entry the window keeps its own size.
void RestoreFormGeometry(QWidget* form, const QString& iniFileName = QString());

// The primary screen's available area's size, or the test size when set.
QSize WorkAreaSize();
// Makes WorkAreaSize() answer the given size; an invalid QSize() goes back to
// the primary screen.
void SetWorkAreaForTesting(const QSize& size);

// ---------------------------------------------------------------------------
// Message, shell and file routines
// ---------------------------------------------------------------------------

// Shows the text in a modal box without icon, titled ApplicationTitle(), with
// one default "OK" button; returns when the box is closed.
void ShowMsg(const QString& text);

// Hands a web address (already encoded) or an absolute local path to the
// desktop; the answer is not examined.
void ShellOpen(const QString& address);

// The value percent-encoded as one address component: every character but
// the letters, digits and "-._~" goes as %XX of its UTF-8 bytes, so that a
// "/", "?", "#", "%" or blank stays inside the value.
QString AddressComponent(const QString& value);

// Puts value, percent-encoded as one address component, in place of the first
// "%s" of pattern and opens the address as ShellOpen does. The value can thus
// never add a path step, a query or a fragment to the address.
void ShellOpenFmt(const QString& pattern, const QString& value);
// The address that ShellOpenFmt opens.
QString FormatAddress(const QString& pattern, const QString& value);

// Copies source over target through a temporary file in the target's folder,
// keeping the source's last-write time; an existing target is written as
// WriteIniString writes the settings file (under its lock, keeping its
// owner, group, permissions, access list and attributes, in place where it
// must be). False, with nothing touched, when the source is missing or a
// folder, the target is a folder or read-only (no write permission for
// anyone counts as read-only for root too), or both name the same file;
// false, with an existing target as it was, when the copy fails on the way.
// The running program and its settings file are never a copy's target: a
// target that is either (a link or a second name of it, or its name in the
// program's folder spelt otherwise) gives false with nothing touched.
bool FileCopy(const QString& source, const QString& target);

// The file of `folder` (ending with the path delimiter) named `name` but for
// the case of the letters A to Z: `name` itself when it is a file; else,
// where file names are case-sensitive, the first such file in name order
// (by code unit), "CIS.TXT" before "Cis.txt"; else `name` all the same.
// Folders do not count; a link counts when it leads to a file.
QString FolderFileIgnoringCase(const QString& folder, const QString& name);

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

// Days since 30 December 1899, the fraction being the time of day (local
// time); 0 stands for no date.
using TDateTime = double;

// The local date and time a TDateTime stands for, to the millisecond.
QDateTime TDateTimeToQDateTime(TDateTime value);
// Its date part only (what the status bar shows).
QDate TDateTimeToQDate(TDateTime value);
// The TDateTime of a date and time, taken in local time.
TDateTime QDateTimeToTDateTime(const QDateTime& value);

// The last-write date and time, in local time and to the even second (DOS
// date-time resolution), of the first entry matching fileName: folders and
// hidden files included, "*" and "?" in its last part matching as in a
// directory listing. 0 when nothing matches or the time lies outside
// 1980-2107.
TDateTime GetFileDate(const QString& fileName);
