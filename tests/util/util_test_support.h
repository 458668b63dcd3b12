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
#include <functional>
#include <ostream>

#include <vector>

#ifndef Q_OS_WIN
#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The ordinary user and group that the tests act as when they run as root.
inline constexpr unsigned kNobody = 65534;

// While alive, the process acts as an ordinary user (nobody, in no other
// group) when it runs as root, so that file modes are obeyed. ok() is false
// when that could not be arranged.
class ObeyFileModes {
public:
    ObeyFileModes() {
#ifndef Q_OS_WIN
        if (geteuid() != 0)
            return;
        m_groups.resize(getgroups(0, nullptr));
        if (getgroups(int(m_groups.size()), m_groups.data()) < 0 || setgroups(0, nullptr) != 0) {
            m_ok = false;
            return;
        }
        // Keep root as the saved identity, to come back to it afterwards.
        if (setresgid(kNobody, kNobody, 0) != 0 || setresuid(kNobody, kNobody, 0) != 0) {
            m_ok = false;
            restore();
            return;
        }
        m_dropped = true;
#endif
    }
    ~ObeyFileModes() {
#ifndef Q_OS_WIN
        if (m_dropped)
            restore();
#endif
    }
    ObeyFileModes(const ObeyFileModes&) = delete;
    ObeyFileModes& operator=(const ObeyFileModes&) = delete;
    bool ok() const {
        return m_ok;
    }

private:
#ifndef Q_OS_WIN
    void restore() {
        [[maybe_unused]] const int u = setresuid(0, 0, 0);
        [[maybe_unused]] const int g = setresgid(0, 0, 0);
        [[maybe_unused]] const int s = setgroups(m_groups.size(), m_groups.data());
    }
    std::vector<gid_t> m_groups;
#endif
    bool m_ok = true;
    bool m_dropped = false;
};

// Full access for everyone, so that the ordinary user above can work in it.
inline void openToEveryone(const QString& path) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

#ifndef Q_OS_WIN
// A file's or folder's permission bits (07777), owner and group, and the
// file it is (device and inode); all zero when it cannot be looked at.
struct FileIdentity {
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

inline void PrintTo(const FileIdentity& f, std::ostream* os) {
    *os << "mode " << std::oct << f.mode << std::dec << ", owner " << f.owner << ":" << f.group
        << ", inode " << f.device << "/" << f.inode;
}

inline FileIdentity fileIdentity(const QString& path) {
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {unsigned(st.st_mode & 07777), unsigned(st.st_uid), unsigned(st.st_gid),
            (unsigned long long)st.st_dev, (unsigned long long)st.st_ino};
}

// Sets a file's or folder's permission bits exactly (chmod).
inline void setMode(const QString& path, unsigned mode) {
    [[maybe_unused]] const int r = chmod(QFile::encodeName(path).constData(), mode_t(mode));
}

// Gives a file or a folder to nobody (chown), when the tests run as root.
inline void giveToNobody(const QString& path) {
    [[maybe_unused]] const int r = chown(QFile::encodeName(path).constData(), kNobody, kNobody);
}
#endif

inline void makeReadOnly(const QString& path, bool folder) {
    QFile::Permissions read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    if (folder)
        read |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    QFile::setPermissions(path, read);
}

#ifndef Q_OS_WIN
// Starts `work` in a child process of its own (fork), whose exit code is
// what `work` returns (1 when it raises); the child ends without running the
// test program's clean-up. Gives the child's id, or -1.
inline pid_t startChild(const std::function<int()>& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = work();
        } catch (...) {
        }
        _exit(code);
    }
    return pid;
}

// Waits for the child to end; its exit code, or -1 when it did not exit.
inline int awaitChild(pid_t pid) {
    if (pid < 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs `work` in a child process and gives its exit code (-1 when it did not
// exit).
inline int runInChild(const std::function<int()>& work) {
    return awaitChild(startChild(work));
}

// In a child process run as root: acts as nobody, in no other group, for the
// rest of its life. True when that holds (or the process is no root).
inline bool becomeNobodyForGood() {
    if (geteuid() != 0)
        return true;
    return setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
           setresuid(kNobody, kNobody, kNobody) == 0;
}
#endif
