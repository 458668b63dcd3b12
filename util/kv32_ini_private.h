// The utility unit's own pieces, shared by its source files and by nothing
// else: callers use kv32_ini.h.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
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

// The file's content, read while no writer of ours changes it (a writer
// that keeps the file too long is not waited for past a few seconds);
// nothing when it cannot be read.
std::optional<QByteArray> ReadFileContent(const QString& path);

// What a file's new content is, given its present one (empty for a file
// that does not exist yet); nothing when the change cannot be made. It runs
// while the file is locked, and must not open the file itself.
using TNewContent = std::function<std::optional<QByteArray>(const QByteArray& old)>;

enum class TChangeResult {
    Written, // the file holds the new content
    Kept,    // the new content is the present one: the file is left as it is
    Refused, // the change could not be made (newContent gave nothing)
    Failed,  // the file could not be read or written: it is as it was
};

// Makes newContent(old) the content of the file at `path`, creating it when
// it does not exist; an existing file must be writable (IsWritableFile). The
// present content is read, and the new one written, under an exclusive lock
// on the file that every writer of ours takes, so that writers one after
// another each see and leave a whole file. A link is followed: the file it
// leads to is written.
// - Where its folder takes a new file, the content goes to a temporary file
//   beside it, given the existing file's owner, group, permissions, access
//   list and extended attributes, which replaces it at once: a failure
//   leaves it as it was.
// - The existing file is written in place instead where its folder takes no
//   new file, where the temporary file cannot be given all that (a user
//   writing a file that someone else owns, an attribute only an
//   administrator may set), where it has a second name (a hard link), and
//   where it cannot be replaced (a file mounted in its place). A write in
//   place that fails on the way puts the former content back.
// - A new file is created complete or not at all.
// `lastWrite`, when valid, becomes the file's last-write time (a file left
// as it is takes it too, where the user may set it).
TChangeResult ChangeFileContent(const QString& path, const TNewContent& newContent,
                                const QDateTime& lastWrite);

// ChangeFileContent with `bytes` for any present content: true when the file
// holds them.
bool ReplaceFileContent(const QString& path, const QByteArray& bytes, const QDateTime& lastWrite);

} // namespace kv32
