// Writing files: a content replaced at once through a temporary file, or
// written in place, the file keeping what makes it the user's.
#include "kv32_ini_private.h"
#include "kv32_ini.h" // kWindowsPathRules

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kv32 {
namespace {

std::filesystem::path fsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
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

} // namespace

bool SameFile(const QString& a, const QString& b) {
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    if (!canonicalA.isEmpty() &&
        canonicalA.compare(QFileInfo(b).canonicalFilePath(),
                           kWindowsPathRules ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0)
        return true;
    std::error_code error;
    return std::filesystem::equivalent(fsPath(a), fsPath(b), error) && !error;
}

bool IsWritableFile(const QString& path) {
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

bool ReplaceFileContent(const QString& path, const QByteArray& bytes, const QDateTime& lastWrite) {
    const QFileInfo info(path);
    const bool exists = info.exists();
    if (exists && !IsWritableFile(path))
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

} // namespace kv32
