// Files written by several programs at once, and files that carry more than
// their content: an access list, extended attributes, a second name, a
// mount of their own.
#include "kv32_ini.h"
#include "qt_printers.h"
#include "util_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#ifndef Q_OS_WIN
#include <sched.h>
#include <sys/mount.h>
#include <sys/xattr.h>

namespace {

// ---------------------------------------------------------------------------
// Several writers
// ---------------------------------------------------------------------------

// What writer `i` of the test below stores: values of lengths of their own,
// so that a write that mixes two of them shows.
QString geometryOf(int writer) {
    return QStringLiteral("%1:%2:700:480").arg(writer * 7).arg(QString(writer * 3 + 1, u'5'));
}
QString pathOf(int writer) {
    return QStringLiteral("/data/") + QString(writer * 9 + 2, QChar(u'a' + writer)) +
           QStringLiteral("/cis.txt");
}
QByteArray wholeFile(const QString& geometry, const QString& path) {
    return "[cisbrowser]\nForm_CIS=" + geometry.toUtf8() + "\n\n[ANSM]\nCIS.TXT=" + path.toUtf8() +
           "\n";
}

} // namespace

// Several copies of the program closing at once, each writing the window's
// geometry and the CIS file's path into one settings file, which they write
// in place (its folder takes no new file): every write sees and leaves a
// whole file, which ends with each value from one writer or another and
// nothing else. A copy starting meanwhile reads a value of one of them, or
// the one before.
TEST(SeveralWriters, WritingInPlaceAtOnceLeavesAWholeFile) {
    constexpr int kWriters = 4;
    constexpr int kWritesEach = 3;
    const int rounds = qEnvironmentVariableIsSet("CIS_WRITER_ROUNDS")
                           ? qEnvironmentVariableIntValue("CIS_WRITER_ROUNDS")
                           : 40;
    if (runInChild([] { return becomeNobodyForGood() ? 0 : 1; }) != 0)
        GTEST_SKIP() << "cannot act as an ordinary user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("cisbrowser.INI"));
    const QByteArray start = wholeFile(QStringLiteral("0:0:0:0"), QStringLiteral("/data/cis.txt"));
    writeBytes(ini, start);
    setMode(ini, 0666);
    setMode(dir.path(), 0555);

    QList<QByteArray> whole;
    for (int g = 0; g < kWriters; ++g)
        for (int p = 0; p < kWriters; ++p)
            whole << wholeFile(geometryOf(g), pathOf(p));

    QStringList geometries{QStringLiteral("0:0:0:0")}, paths{QStringLiteral("/data/cis.txt")};
    for (int i = 0; i < kWriters; ++i) {
        geometries << geometryOf(i);
        paths << pathOf(i);
    }
    // Reads that gave anything else, in all.
    int brokenReads = 0;

    int broken = 0, failedWriters = 0;
    QByteArray firstBroken;
    for (int round = 0; round < rounds; ++round) {
        writeBytes(ini, start);
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        QList<pid_t> writers;
        for (int i = 0; i < kWriters; ++i) {
            writers << startChild([&, i]() {
                close(gate[1]);
                if (!becomeNobodyForGood())
                    return 2;
                char go;
                if (read(gate[0], &go, 1) != 0) // the gate opens when the test closes it
                    return 3;
                for (int n = 0; n < kWritesEach; ++n) {
                    WriteIniString(QStringLiteral("cisbrowser"), QStringLiteral("Form_CIS"),
                                   geometryOf(i), ini);
                    WriteIniString(QStringLiteral("ANSM"), QStringLiteral("CIS.TXT"), pathOf(i),
                                   ini);
                }
                return 0;
            });
        }
        const pid_t reader = startChild([&]() {
            close(gate[1]);
            if (!becomeNobodyForGood())
                return 255;
            char go;
            if (read(gate[0], &go, 1) != 0)
                return 255;
            int wrong = 0;
            for (int n = 0; n < 10 * kWriters * kWritesEach; ++n) {
                wrong += !geometries.contains(ReadIniString(
                    QStringLiteral("cisbrowser"), QStringLiteral("Form_CIS"), QString(), ini));
                wrong += !paths.contains(ReadIniString(QStringLiteral("ANSM"),
                                                       QStringLiteral("CIS.TXT"), QString(), ini));
            }
            return std::min(wrong, 254);
        });
        close(gate[0]);
        close(gate[1]);
        for (const pid_t writer : writers)
            failedWriters += awaitChild(writer) != 0;
        brokenReads += awaitChild(reader);
        const QByteArray after = readBytes(ini);
        if (!whole.contains(after)) {
            ++broken;
            if (firstBroken.isEmpty())
                firstBroken = QByteArray(after).replace('\0', "\\0");
        }
    }
    setMode(dir.path(), 0700);
    EXPECT_EQ(failedWriters, 0);
    EXPECT_EQ(brokenReads, 0);
    EXPECT_EQ(broken, 0) << "rounds of " << rounds << " that left a broken file; the first:\n"
                         << firstBroken.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("cisbrowser.INI")});
}

namespace {

// ---------------------------------------------------------------------------
// What makes a file the user's
// ---------------------------------------------------------------------------

const QByteArray kOld = "[ANSM]\nCIS.TXT=/data/ancien.txt\n";
const QByteArray kNew = "[ANSM]\nCIS.TXT=/data/nouveau.txt\n";

// Every extended attribute of a file that the process may see, access list
// included, by name.
using Attributes = std::map<std::string, std::string>;

Attributes attributesOf(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    Attributes attributes;
    std::string names(65536, '\0');
    const ssize_t size = llistxattr(native.constData(), names.data(), names.size());
    for (ssize_t at = 0; size > 0 && at < size;) {
        const std::string name(names.data() + at);
        at += ssize_t(name.size()) + 1;
        std::string value(65536, '\0');
        const ssize_t length =
            lgetxattr(native.constData(), name.c_str(), value.data(), value.size());
        value.resize(length > 0 ? size_t(length) : 0);
        attributes[name] = value;
    }
    return attributes;
}

const char* const kAccessList = "system.posix_acl_access";

// Sets an access list with setfacl; the reason when it cannot be.
std::optional<std::string> setAccessList(const QString& path, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(QStringLiteral("setfacl")).isEmpty())
        return "setfacl is not installed (scripts/deps.sh installs acl)";
    QProcess setfacl;
    setfacl.start(QStringLiteral("setfacl"), arguments + QStringList{path});
    if (!setfacl.waitForFinished() || setfacl.exitCode() != 0)
        return "no access lists here: " + setfacl.readAllStandardError().trimmed().toStdString();
    return std::nullopt;
}

// The two ways the unit writes over an existing file: a settings value, and
// a copy; both make kNew of kOld. True when the write succeeded.
struct Writer {
    const char* name;
    bool (*write)(const QString& target, const QString& source);
};

bool writeSetting(const QString& target, const QString&) {
    try {
        WriteIniString(QStringLiteral("ANSM"), QStringLiteral("CIS.TXT"),
                       QStringLiteral("/data/nouveau.txt"), target);
        return true;
    } catch (const EIniFileException&) {
        return false;
    }
}

bool copyOnto(const QString& target, const QString& source) {
    return FileCopy(source, target);
}

const Writer kWriters[] = {{"settings write", writeSetting}, {"file copy", copyOnto}};

class KeptIdentity : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        setMode(dir.path(), 0755);
        source = dir.filePath(QStringLiteral("source.txt"));
        writeBytes(source, kNew);
        setMode(source, 0644);
        ASSERT_TRUE(QDir().mkdir(dir.filePath(QStringLiteral("prog"))));
        folder = dir.filePath(QStringLiteral("prog"));
        target = folder + QStringLiteral("/cisbrowser.INI");
    }
    // A fresh target holding kOld, with the given mode and no access list
    // (not even one its folder would give it).
    void freshTarget(unsigned mode) {
        QFile::remove(target);
        writeBytes(target, kOld);
        removexattr(QFile::encodeName(target).constData(), kAccessList);
        setMode(target, mode);
    }
    QStringList folderEntries() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    QTemporaryDir dir;
    QString source, folder, target;
};

} // namespace

// A file replaced through a temporary file keeps its access list and its
// extended attributes; a folder's default list gives the file none that it
// did not have. The file stays the user's: nobody, whom its list lets write,
// still writes it.
TEST_F(KeptIdentity, AReplacedFileKeepsItsAccessListAndAttributes) {
    struct Case {
        const char* what;
        QStringList fileList;   // setfacl arguments for the file (none: no list)
        QStringList folderList; // and for the folder
        bool userAttribute;
        unsigned mode;
    } cases[] = {
        {"a list letting nobody write, the group read",
         {"-m", "u:nobody:rw,g::r,m::rw"},
         {},
         true,
         0644},
        {"a folder's default list, a file without list",
         {},
         {"-d", "-m", "u:nobody:rwx"},
         false,
         0600},
        {"attributes alone", {}, {}, true, 0640},
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.what);
            QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("-b"), folder});
            if (!c.folderList.isEmpty())
                if (const auto reason = setAccessList(folder, c.folderList))
                    GTEST_SKIP() << *reason;
            freshTarget(c.mode);
            if (!c.fileList.isEmpty())
                if (const auto reason = setAccessList(target, c.fileList))
                    GTEST_SKIP() << *reason;
            if (c.userAttribute &&
                (setxattr(QFile::encodeName(target).constData(), "user.origine", "téléchargé",
                          strlen("téléchargé"), 0) != 0 ||
                 setxattr(QFile::encodeName(target).constData(), "user.vide", "", 0, 0) != 0))
                GTEST_SKIP() << "no extended attributes here: " << strerror(errno);
            const Attributes attributes = attributesOf(target);
            const FileIdentity before = fileIdentity(target);

            EXPECT_TRUE(writer.write(target, source));
            EXPECT_EQ(readBytes(target), kNew);
            EXPECT_EQ(attributesOf(target), attributes);
            const FileIdentity after = fileIdentity(target);
            EXPECT_EQ(after.mode, before.mode);
            EXPECT_EQ(after.owner, before.owner);
            EXPECT_EQ(after.group, before.group);
            // Still replaced at once, through a temporary file.
            EXPECT_NE(after.inode, before.inode);
            EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("cisbrowser.INI")});

            if (geteuid() == 0 && !c.fileList.isEmpty()) {
                // Nobody, neither the file's owner nor in its group, may write
                // it by its list.
                writeBytes(target, kOld);
                ObeyFileModes asUser;
                if (!asUser.ok())
                    GTEST_SKIP() << "cannot act as an ordinary user";
                EXPECT_TRUE(writer.write(target, source));
            }
            EXPECT_EQ(readBytes(target), kNew);
        }
    }
    QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("-b"), folder});
}

// An attribute that the writer may not give a new file (only an
// administrator may set a security attribute): the file is written in place
// and keeps it.
TEST_F(KeptIdentity, AnAttributeThatCannotBeGivenMakesTheWriteInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "setting a security attribute needs the tests to run as root";
    setMode(folder, 0777);
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        freshTarget(0644);
        giveToNobody(target);
        if (setxattr(QFile::encodeName(target).constData(), "security.cisbrowser", "garde", 5, 0) !=
            0)
            GTEST_SKIP() << "no security attributes here: " << strerror(errno);
        const Attributes attributes = attributesOf(target);
        const FileIdentity before = fileIdentity(target);
        {
            ObeyFileModes asUser;
            if (!asUser.ok())
                GTEST_SKIP() << "cannot act as an ordinary user";
            EXPECT_TRUE(writer.write(target, source));
        }
        EXPECT_EQ(readBytes(target), kNew);
        EXPECT_EQ(attributesOf(target), attributes);
        EXPECT_EQ(fileIdentity(target), before);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("cisbrowser.INI")});
    }
}

// A file with a second name is written in place: both names keep naming one
// file, which holds the new content.
TEST_F(KeptIdentity, AFileWithASecondNameIsWrittenInPlace) {
    const QString secondName = dir.filePath(QStringLiteral("partagé.INI"));
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        freshTarget(0644);
        QFile::remove(secondName);
        std::filesystem::create_hard_link(toFsPath(target), toFsPath(secondName));
        const FileIdentity before = fileIdentity(target);

        EXPECT_TRUE(writer.write(target, source));
        EXPECT_EQ(readBytes(target), kNew);
        EXPECT_EQ(readBytes(secondName), kNew);
        EXPECT_EQ(fileIdentity(target), before);
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("cisbrowser.INI")});
    }
}

// A single file mounted onto the target's place (as containers give a
// program its settings) cannot be replaced by another: it is written in
// place. Run in a mount namespace of its own, which ends with the child that
// made it.
TEST_F(KeptIdentity, AFileMountedInItsPlaceIsWrittenInPlace) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a mount needs the tests to run as root";
    const QString mounted = dir.filePath(QStringLiteral("monté.INI"));
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        freshTarget(0644);
        writeBytes(mounted, kOld);
        setMode(mounted, 0644);
        const QByteArray targetPath = QFile::encodeName(target);
        const QByteArray mountedPath = QFile::encodeName(mounted);
        enum { Written = 0, NotWritten = 1, NoNamespace = 10, NoMount = 11 };
        const int result = runInChild([&]() {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                return int(NoNamespace);
            if (mount(mountedPath.constData(), targetPath.constData(), nullptr, MS_BIND, nullptr) !=
                0)
                return int(NoMount);
            return writer.write(target, source) ? int(Written) : int(NotWritten);
        });
        if (result == NoNamespace || result == NoMount)
            GTEST_SKIP() << "no private mount namespace or bind mount permitted here";
        EXPECT_EQ(result, Written);
        EXPECT_EQ(readBytes(mounted), kNew);
        EXPECT_EQ(readBytes(target), kOld); // the place beneath the mount
        EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("cisbrowser.INI")});
        EXPECT_FALSE(readBytes(QStringLiteral("/proc/self/mountinfo")).contains(targetPath));
    }
}
#endif
