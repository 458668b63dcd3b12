// The utility unit's own pieces, shared by its source files and by nothing
// else: callers use kv32_ini.h.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kv32 {

// ---------------------------------------------------------------------------
// The settings file's text (kv32_ini_text.cpp)
// ---------------------------------------------------------------------------

// What a read returns at most, as the system's profile reader does.
inline constexpr qsizetype kMaxIniValueLength = 2047;

// The value stored under [section] key in the file's bytes, as a read
// returns it (at most kMaxIniValueLength characters); nothing when the
// section or the key is missing. The bytes' encoding is recognised as the
// CIS file's is (TextFormatOf, textencoding.h).
std::optional<QString> IniTextValue(const QByteArray& file, const QString& section,
                                    const QString& key);

// The file's bytes with [section] key set to value: the key's value changed
// on its line, or a line added after the section's last entry, or the
// section added at the end; every other byte as it was, and the same bytes
// when the value is stored already. The change is written in the file's own
// encoding, after its mark; a file of ASCII alone (or none) takes it in
// UTF-8. A Windows-1252 file that cannot hold it (a character beyond the
// code page, or bytes that a later read would take for UTF-8) is given whole
// in UTF-8, its text unchanged. Nothing when the names or the value cannot be
// written so that a read gives them back as they are.
std::optional<QByteArray> IniTextWithValue(const QByteArray& file, const QString& section,
                                           const QString& key, const QString& value);

// ---------------------------------------------------------------------------
// Writing files (kv32_ini_files.cpp)
// ---------------------------------------------------------------------------

// Whether two existing paths name one file: the same path spelt otherwise,
// a link to it, a hard link, a case variant where names ignore case.
bool SameFile(const QString& a, const QString& b);

// Whether the program may change the existing file at `path`: a file (a
// link counts when it leads to one) that the user may write and that has a
// write permission for someone. A file without any is read-only for every
// user, root included, who may otherwise write anything.
bool IsWritableFile(const QString& path);

// Makes `bytes` the content of the file at `path`, creating it when it does
// not exist; an existing file must be writable (IsWritableFile). Where its
// folder takes a new file, the content goes to a temporary file beside it,
// given the existing file's owner, group and permissions, which replaces it
// at once: a failure leaves it as it was. Where the folder takes no new file,
// or the temporary file cannot be given the existing one's owner (a user
// writing a file that someone else owns), the existing file is written in
// place. A link is followed: the file it leads to is written. `lastWrite`,
// when valid, becomes the file's last-write time. False when nothing could
// be written.
bool ReplaceFileContent(const QString& path, const QByteArray& bytes, const QDateTime& lastWrite);

} // namespace kv32
