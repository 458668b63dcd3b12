// Reading a whole file in one piece, the way the run-time library's file
// stream opens it for reading: other programs may read the file meanwhile
// but not write it.
#pragma once

#include <QByteArray>
#include <QString>

// The fully expanded form of a file name: absolute, "." and ".." resolved,
// with the platform's own separators.
QString ExpandFileName(const QString& fileName);

// Opens the file with deny-write sharing (on Windows; POSIX systems have no
// such mode and open it plainly), reads all its bytes and closes it on every
// path. Raises EFOpenError with "Impossible d'ouvrir le fichier "%s". %s" (the
// expanded name, then the system's reason) when the file cannot be opened or
// read: a missing file, a folder, a file without read access, a file that
// another program holds open for writing (Windows). Lets std::bad_alloc
// through when the bytes do not fit in memory.
QByteArray ReadFileDenyWrite(const QString& fileName);
