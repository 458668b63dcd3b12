// Small helpers shared by the utility tests: files written by the test,
// last-write times set by hand, and a way to meet file permissions even
// when the tests run as root.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <chrono>
#include <filesystem>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

inline void writeBytes(const QString& path, const QByteArray& data) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline std::filesystem::path toFsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Sets the last-write time of a file or a folder.
inline void setLastWrite(const QString& path, const QDateTime& when) {
    using namespace std::chrono;
    const sys_time<milliseconds> at{milliseconds(when.toMSecsSinceEpoch())};
    std::filesystem::last_write_time(toFsPath(path), file_clock::from_sys(at));
}

// While alive, the process acts as an ordinary user when it runs as root, so
// that file modes are obeyed. ok() is false when that could not be arranged.
class ObeyFileModes {
public:
    ObeyFileModes() {
#ifndef Q_OS_WIN
        if (geteuid() != 0)
            return;
        // Keep root as the saved identity, to come back to it afterwards.
        if (setresgid(65534, 65534, 0) != 0 || setresuid(65534, 65534, 0) != 0) {
            m_ok = false;
            setresgid(0, 0, 0);
            return;
        }
        m_dropped = true;
#endif
    }
    ~ObeyFileModes() {
#ifndef Q_OS_WIN
        if (m_dropped) {
            [[maybe_unused]] const int u = setresuid(0, 0, 0);
            [[maybe_unused]] const int g = setresgid(0, 0, 0);
        }
#endif
    }
    ObeyFileModes(const ObeyFileModes&) = delete;
    ObeyFileModes& operator=(const ObeyFileModes&) = delete;
    bool ok() const {
        return m_ok;
    }

private:
    bool m_ok = true;
    bool m_dropped = false;
};

// Full access for everyone, so that the ordinary user above can work in it.
inline void openToEveryone(const QString& path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

inline void makeReadOnly(const QString& path, bool folder) {
    QFile::Permissions read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (folder)
        read |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QFile::setPermissions(path, read);
}
