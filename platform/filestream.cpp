/*
 * Reads a whole file into memory and turns every failure into EFOpenError, whose message carries
 * the expanded file name and the system's reason. ReadFileDenyWrite hands off to one of two
 * ReadAll versions: on Windows the file is opened through CreateFileW with read sharing only,
 * elsewhere through open(). Each version wraps its handle in a closer, so the handle is released
 * when a throw leaves the function. Both size a buffer to the file plus one byte, read until a
 * read returns nothing, double the buffer when it fills, and truncate it to the bytes read.
 */
#include "filestream.h"

#include "sysutils.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

// A relative name is taken against the current directory, and QDir::cleanPath resolves "." and
// ".." as text, without following links.
QString ExpandFileName(const QString& fileName) {
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(fileName)));
}

namespace {

// Never returns. The callers rely on the throw to skip the rest of their work, and the closer
// already built closes the handle as the exception passes.
[[noreturn]] void RaiseOpenError(const QString& fileName, const QString& reason) {
    throw EFOpenError(QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2")
                          .arg(ExpandFileName(fileName), reason));
}

#ifdef Q_OS_WIN

// The system's text for an error code, without its closing line break and
// full stop (the error box adds its own).
QString SystemReason(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString reason;
    if (buffer) {
        reason = QString::fromWCharArray(buffer, static_cast<qsizetype>(length));
        LocalFree(buffer);
    }
    // Strips trailing spaces, control characters and full stops together, so a message ending in
    // ".\r\n" loses all three.
    while (!reason.isEmpty() && (reason.back() <= QChar(u' ') || reason.back() == QChar(u'.')))
        reason.chop(1);
    return reason;
}

class HandleCloser {
public:
    explicit HandleCloser(HANDLE handle) : m_handle(handle) {}
    ~HandleCloser() { CloseHandle(m_handle); }
    HandleCloser(const HandleCloser&) = delete;
    HandleCloser& operator=(const HandleCloser&) = delete;

private:
    HANDLE m_handle;
};

QByteArray ReadAll(const QString& fileName) {
    const QString native = QDir::toNativeSeparators(fileName);
    // FILE_SHARE_READ alone: others may read, nobody may write meanwhile.
    // A folder cannot be opened this way (no backup semantics asked).
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(native.utf16()),
                                      GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        RaiseOpenError(fileName, SystemReason(GetLastError()));
    HandleCloser closer(handle);

    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size))
        RaiseOpenError(fileName, SystemReason(GetLastError()));

    // One read of the whole file; a second one only confirms the end.
    QByteArray bytes;
    // The spare byte lets the read after the last data return 0 without a resize. With a 100-byte
    // file the buffer holds 101: the first read fills 100, and the second returns 0 and ends the
    // loop.
    bytes.resize(static_cast<qsizetype>(size.QuadPart) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        // ReadFile takes a DWORD count, so each request is capped at 1 GiB, and a larger file
        // takes several passes.
        const DWORD want = static_cast<DWORD>(qMin<qsizetype>(bytes.size() - filled, 1 << 30));
        DWORD got = 0;
        if (!ReadFile(handle, bytes.data() + filled, want, &got, nullptr))
            RaiseOpenError(fileName, SystemReason(GetLastError()));
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

#else

QString SystemReason(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser() { ::close(m_fd); }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;

private:
    int m_fd;
};

QByteArray ReadAll(const QString& fileName) {
    // POSIX has no deny-write sharing: the file is opened plainly.
    const QByteArray encoded = QFile::encodeName(fileName);
    int fd;
    // Retried while a signal interrupts the call, since EINTR is not a failure of the file.
    do
        fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        RaiseOpenError(fileName, SystemReason(errno));
    FdCloser closer(fd);

    struct stat info {};
    if (::fstat(fd, &info) != 0)
        RaiseOpenError(fileName, SystemReason(errno));
    // On POSIX a folder can be opened for reading, so it is refused here with EISDIR's text, as
    // CreateFileW fails on a folder.
    if (S_ISDIR(info.st_mode))
        RaiseOpenError(fileName, SystemReason(EISDIR));

    // One read of the whole file; a second one only confirms the end (or
    // takes what a growing file gained meanwhile).
    QByteArray bytes;
    // Pipes and devices report no usable size, so their buffer starts at 64 KiB and grows by
    // doubling.
    bytes.resize(S_ISREG(info.st_mode) ? static_cast<qsizetype>(info.st_size) + 1 : 65536);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got =
            ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            RaiseOpenError(fileName, SystemReason(errno));
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

#endif

} // namespace

QByteArray ReadFileDenyWrite(const QString& fileName) {
    return ReadAll(fileName);
}
