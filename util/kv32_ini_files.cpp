// Writing files: a content replaced at once through a temporary file, or
// written in place, the file keeping what makes it the user's; one writer at
// a time.
#include "kv32_ini.h" // kWindowsPathRules
#include "kv32_ini_private.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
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

// How long a writer waits for another to finish with the file before it
// gives up, and a reader before it reads all the same.
constexpr int kLockWaitMs = 10000;

// An open file descriptor, closed with its holder.
class TFd {
public:
    explicit TFd(int fd = -1) : m_fd(fd) {}
    ~TFd() { reset(); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

int openFile(const QString& path, int flags, mode_t mode = 0) {
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOCTTY, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Takes the lock of `how` (LOCK_EX, LOCK_SH) on the open file, waiting for
// whoever holds another. True once held, and where the file system keeps no
// such locks; false when the wait ran out.
bool lockFile(int fd, int how) {
    for (int waited = 0, step = 1;; waited += step, step = std::min(step * 2, 20)) {
        if (::flock(fd, how | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS;
        if (waited >= kLockWaitMs)
            return false;
        QThread::msleep(step);
    }
}

bool readAll(int fd, QByteArray& bytes) {
    bytes.clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        bytes.append(buffer, n);
        at += n;
    }
}

bool writeAll(int fd, const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + at, size_t(bytes.size() - at), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    return ::ftruncate(fd, bytes.size()) == 0;
}

// Sets the file's last-write time, leaving its last-access time.
bool setLastWrite(int fd, const QDateTime& lastWrite) {
    const qint64 ms = lastWrite.toMSecsSinceEpoch();
    const qint64 seconds = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = long(ms - seconds * 1000) * 1000000L;
    return ::futimens(fd, times) == 0;
}

// The names of the open file's extended attributes that this process may
// see; nothing when they cannot be listed. A file system without them has
// none.
std::optional<std::vector<std::string>> attributeNames(int fd) {
    std::vector<char> names;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP ? std::optional(std::vector<std::string>()) : std::nullopt;
        names.resize(size_t(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, names.data(), names.size());
        if (got < 0 && errno == ERANGE)
            continue; // grown meanwhile
        if (got < 0)
            return std::nullopt;
        std::vector<std::string> list;
        for (ssize_t at = 0; at < got;) {
            list.emplace_back(names.data() + at);
            at += ssize_t(list.back().size()) + 1;
        }
        return list;
    }
}

std::optional<std::string> attributeValue(int fd, const std::string& name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0)
            return std::nullopt;
        std::string value(size_t(size), '\0');
        const ssize_t got =
            size == 0 ? 0 : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE)
            continue;
        if (got < 0)
            return std::nullopt;
        value.resize(size_t(got));
        return value;
    }
}

// Gives the open file `fd` the owner, group and permission bits of `like`,
// then every extended attribute of the open file `likeFd` (its access list
// among them) and no other; false when they cannot all be given (an ordinary
// user cannot give a file to someone else, nor always keep a set-group bit,
// nor set every attribute).
bool takeIdentity(int fd, const struct stat& like, int likeFd) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid != like.st_uid || now.st_gid != like.st_gid) {
        if (::fchown(fd, now.st_uid == like.st_uid ? uid_t(-1) : like.st_uid,
                     now.st_gid == like.st_gid ? gid_t(-1) : like.st_gid) != 0)
            return false;
    }
    if (::fchmod(fd, like.st_mode & 07777) != 0)
        return false;

    const auto wanted = attributeNames(likeFd);
    const auto present = attributeNames(fd);
    if (!wanted || !present)
        return false;
    for (const std::string& name : *wanted) {
        const auto value = attributeValue(likeFd, name);
        if (!value || ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0) != 0)
            return false;
    }
    // What the new file got of its own (its folder's default access list).
    for (const std::string& name : *present) {
        if (std::find(wanted->begin(), wanted->end(), name) == wanted->end() &&
            ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    }

    if (::fstat(fd, &now) != 0)
        return false;
    return now.st_uid == like.st_uid && now.st_gid == like.st_gid &&
           (now.st_mode & 07777) == (like.st_mode & 07777);
}

// A new file beside `path`, named after it, created with `mode` (less the
// process's mask); its name in `name`. -1 when the folder takes no new file.
int createBeside(const QString& path, mode_t mode, QString& name) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = path + u'.';
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
        const int fd = openFile(name, O_RDWR | O_CREAT | O_EXCL, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void removeFile(const QString& path) {
    ::unlink(QFile::encodeName(path).constData());
}

// Makes the folder's new entry last (best effort).
void syncFolderOf(const QString& path) {
    const TFd folder(openFile(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY));
    if (folder.get() >= 0)
        ::fsync(folder.get());
}

// Makes the written temporary file `fd` last, with `lastWrite` as its
// last-write time when valid. False when it could not.
bool finishTemporary(int fd, const QDateTime& lastWrite) {
    return ::fsync(fd) == 0 && (!lastWrite.isValid() || setLastWrite(fd, lastWrite));
}

// Writes `bytes` over the open file, which keeps its identity (the same
// file, owner, permissions and attributes); `old` is its content. The space
// that a longer content needs is reserved first, where the file system can,
// so that a full disk stops the write before it begins; a write that fails
// on the way puts the former content back. False when the file could not
// be written.
bool writeInPlace(int fd, const QByteArray& old, const QByteArray& bytes,
                  const QDateTime& lastWrite) {
#ifdef Q_OS_LINUX
    if (bytes.size() > old.size() &&
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, old.size(), bytes.size() - old.size()) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return false;
#endif
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        writeAll(fd, old);
        ::fsync(fd);
        return false;
    }
    // Only the owner may set the date: for others the file keeps the time of
    // the write.
    if (lastWrite.isValid())
        setLastWrite(fd, lastWrite);
    return true;
}

enum class TReplace { Replaced, InPlace, Failed };

// Replaces the existing file `path`, open and locked as `fd` (`st`), by a
// temporary file beside it holding `bytes` and given the file's identity.
// InPlace when the file is to be written in place instead: its folder takes
// no new file, the new file cannot be given all that makes the old one the
// user's, or the old one cannot be replaced (a file mounted in its place).
TReplace replaceThroughTemporary(const QString& path, int fd, const struct stat& st,
                                 const QByteArray& bytes, const QDateTime& lastWrite) {
    QString temporary;
    const TFd out(createBeside(path, 0600, temporary));
    if (out.get() < 0)
        return TReplace::InPlace;
    if (!writeAll(out.get(), bytes)) {
        removeFile(temporary);
        return TReplace::Failed;
    }
    // Owner, permissions and attributes after the content, so that no write
    // drops a set-user bit or a capability again.
    if (!takeIdentity(out.get(), st, fd)) {
        removeFile(temporary);
        return TReplace::InPlace;
    }
    if (!finishTemporary(out.get(), lastWrite)) {
        removeFile(temporary);
        return TReplace::Failed;
    }
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) !=
        0) {
        removeFile(temporary);
        return TReplace::InPlace;
    }
    syncFolderOf(path);
    return TReplace::Replaced;
}

enum class TCreate { Created, Exists, Failed };

// Creates the file `path` holding `bytes`, complete or not at all; Exists
// when another writer created it meanwhile.
TCreate createComplete(const QString& path, const QByteArray& bytes, const QDateTime& lastWrite) {
    QString temporary;
    const TFd out(createBeside(path, 0666, temporary));
    if (out.get() < 0)
        return TCreate::Failed;
    if (!writeAll(out.get(), bytes) || !finishTemporary(out.get(), lastWrite)) {
        removeFile(temporary);
        return TCreate::Failed;
    }
    const QByteArray from = QFile::encodeName(temporary);
    const QByteArray to = QFile::encodeName(path);
    // A second name given only where there is none yet; a file system
    // without second names takes a rename.
    if (::link(from.constData(), to.constData()) == 0) {
        removeFile(temporary);
    } else if (errno == EEXIST) {
        removeFile(temporary);
        return TCreate::Exists;
    } else if (::rename(from.constData(), to.constData()) != 0) {
        removeFile(temporary);
        return TCreate::Failed;
    }
    syncFolderOf(path);
    return TCreate::Created;
}

#endif // Q_OS_UNIX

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

std::optional<QByteArray> ReadFileContent(const QString& path) {
#ifdef Q_OS_UNIX
    const TFd fd(openFile(path, O_RDONLY));
    if (fd.get() < 0)
        return std::nullopt;
    lockFile(fd.get(), LOCK_SH); // read all the same when the wait runs out
    QByteArray bytes;
    if (!readAll(fd.get(), bytes))
        return std::nullopt;
    return bytes;
#else
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
#endif
}

TChangeResult ChangeFileContent(const QString& path, const TNewContent& newContent,
                                const QDateTime& lastWrite) {
#ifdef Q_OS_UNIX
    // Another writer may replace the file between its opening and its lock:
    // the file then locked is no longer the one of that name, and it is
    // opened again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QFileInfo info(path);
        if (!info.exists()) {
            // A link leading nowhere: the file is created where it leads.
            const QString target = info.isSymLink() ? info.symLinkTarget() : path;
            const std::optional<QByteArray> bytes = newContent(QByteArray());
            if (!bytes)
                return TChangeResult::Refused;
            switch (createComplete(target, *bytes, lastWrite)) {
            case TCreate::Created:
                return TChangeResult::Written;
            case TCreate::Exists:
                continue;
            case TCreate::Failed:
                return TChangeResult::Failed;
            }
        }
        if (!IsWritableFile(path))
            return TChangeResult::Failed;
        const QString target = info.canonicalFilePath();
        if (target.isEmpty())
            return TChangeResult::Failed;
        // A file that may be replaced but not opened for writing (a program
        // running from it) is not written in place.
        TFd fd(openFile(target, O_RDWR));
        const bool openForWriting = fd.get() >= 0;
        if (!openForWriting)
            fd.reset(openFile(target, O_RDONLY));
        if (fd.get() < 0 || !lockFile(fd.get(), LOCK_EX))
            return TChangeResult::Failed;
        struct stat locked {};
        struct stat named {};
        if (::fstat(fd.get(), &locked) != 0)
            return TChangeResult::Failed;
        if (::stat(QFile::encodeName(target).constData(), &named) != 0 ||
            named.st_dev != locked.st_dev || named.st_ino != locked.st_ino)
            continue; // replaced meanwhile

        // From here to the last byte written, no other writer reads or
        // writes the file.
        QByteArray old;
        if (!readAll(fd.get(), old))
            return TChangeResult::Failed;
        const std::optional<QByteArray> bytes = newContent(old);
        if (!bytes)
            return TChangeResult::Refused;
        if (*bytes == old) {
            if (lastWrite.isValid())
                setLastWrite(fd.get(), lastWrite);
            return TChangeResult::Kept;
        }
        // A file with a second name stays one file under both.
        if (locked.st_nlink == 1) {
            switch (replaceThroughTemporary(target, fd.get(), locked, *bytes, lastWrite)) {
            case TReplace::Replaced:
                return TChangeResult::Written;
            case TReplace::Failed:
                return TChangeResult::Failed;
            case TReplace::InPlace:
                break;
            }
        }
        return openForWriting && writeInPlace(fd.get(), old, *bytes, lastWrite)
                   ? TChangeResult::Written
                   : TChangeResult::Failed;
    }
    return TChangeResult::Failed;
#else
    const QFileInfo info(path);
    const bool exists = info.exists();
    if (exists && !IsWritableFile(path))
        return TChangeResult::Failed;
    const QString target = exists ? info.canonicalFilePath() : path;
    if (target.isEmpty())
        return TChangeResult::Failed;
    QByteArray old;
    if (exists) {
        const std::optional<QByteArray> content = ReadFileContent(target);
        if (!content)
            return TChangeResult::Failed;
        old = *content;
    }
    const std::optional<QByteArray> bytes = newContent(old);
    if (!bytes)
        return TChangeResult::Refused;
    if (exists && *bytes == old)
        return TChangeResult::Kept;
    {
        QSaveFile out(target);
        if (out.open(QIODevice::WriteOnly)) {
            if (out.write(*bytes) != bytes->size() || !out.flush()) {
                out.cancelWriting();
                return TChangeResult::Failed;
            }
            if (lastWrite.isValid())
                out.setFileTime(lastWrite, QFileDevice::FileModificationTime);
            if (out.commit())
                return TChangeResult::Written;
        }
        if (!exists)
            return TChangeResult::Failed;
    }
    // The folder takes no new file: written where it is, the former content
    // put back when the write fails on the way.
    QFile file(target);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return TChangeResult::Failed;
    const auto writeContent = [&](const QByteArray& content) {
        return file.seek(0) && file.write(content) == content.size() &&
               file.resize(content.size()) && file.flush();
    };
    if (!writeContent(*bytes)) {
        writeContent(old);
        return TChangeResult::Failed;
    }
    if (lastWrite.isValid())
        file.setFileTime(lastWrite, QFileDevice::FileModificationTime);
    return TChangeResult::Written;
#endif
}

bool ReplaceFileContent(const QString& path, const QByteArray& bytes, const QDateTime& lastWrite) {
    const TChangeResult result = ChangeFileContent(
        path, [&](const QByteArray&) { return std::optional<QByteArray>(bytes); }, lastWrite);
    return result == TChangeResult::Written || result == TChangeResult::Kept;
}

} // namespace kv32
