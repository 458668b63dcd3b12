/*
 * Tests the date conversions and file helpers: a TDateTime counts days from a fixed day with the
 * time of day as a fraction, FileCopy replaces a target's content while keeping its identity and
 * refuses to copy a file onto itself, and GetFileDate reads a last write time rounded down to an
 * even second and also resolves wildcards. Each file test works in its own temporary folder and
 * ends by checking the exact list of entries there, so any file a copy leaves behind fails it. The
 * POSIX-only tests change modes, owners and the file-size limit, and put back what the folder's
 * removal needs.
 */
#include "kv32_ini.h"
#include "qt_printers.h"
#include "util_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

class Files : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Hidden entries are listed too, sorted by name, so the expected lists must be alphabetical
    // and a leftover dot-file shows up.
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    QTemporaryDir dir;
};

// It has 31.25 seconds, odd and fractional, so GetFileDate's rounding has something to drop.
const QDateTime kWhen(QDate(2015, 3, 15), QTime(10, 20, 31, 250));

} // namespace

TEST(TDateTimeValues, CountDaysFrom30December1899WithTheTimeAsFraction) {
    // Each case is checked in both directions. 1.5 is one day on plus half a day, so noon; -1.25
    // gives the day before the start at 06:00, so the fraction is added as a time of day to the
    // negative whole day rather than subtracted from it.
    struct Case {
        TDateTime value;
        QDateTime when;
    } cases[] = {
        {0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
        {1.5, QDateTime(QDate(1899, 12, 31), QTime(12, 0))},
        {42078, QDateTime(QDate(2015, 3, 15), QTime(0, 0))},
        {42078.25, QDateTime(QDate(2015, 3, 15), QTime(6, 0))},
        {29221 + 0.75, QDateTime(QDate(1980, 1, 1), QTime(18, 0))},
        {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TDateTimeToQDateTime(c.value), c.when) << c.value;
        EXPECT_EQ(TDateTimeToQDate(c.value), c.when.date()) << c.value;
        EXPECT_DOUBLE_EQ(QDateTimeToTDateTime(c.when), c.value) << c.value;
    }
    // NaN gives an invalid QDateTime instead of a date.
    EXPECT_FALSE(TDateTimeToQDateTime(std::nan("")).isValid());
}

TEST_F(Files, FileCopyReplacesAnExistingTargetAndKeepsTheSourceTime) {
    writeBytes(path("source.txt"), "nouveau contenu");
    setLastWrite(path("source.txt"), kWhen);
    // Because the old content is longer, the content check also proves that the target was cut
    // down and not only overwritten from its start.
    writeBytes(path("cible.txt"), "ancien contenu, plus long que le nouveau");

    EXPECT_TRUE(FileCopy(path("source.txt"), path("cible.txt")));
    EXPECT_EQ(readBytes(path("cible.txt")), QByteArray("nouveau contenu"));
    // The source's last write time is carried over, milliseconds included.
    EXPECT_EQ(QFileInfo(path("cible.txt")).lastModified(), kWhen);
    EXPECT_EQ(readBytes(path("source.txt")), QByteArray("nouveau contenu"));
    EXPECT_EQ(entries(dir.path()), (QStringList{"cible.txt", "source.txt"}));
}

TEST_F(Files, FileCopyCreatesANewTargetReadableLikeAnyFile) {
    // 200000 bytes in a repeating alphabet, so a lost or repeated stretch in the copy changes the
    // content.
    QByteArray big;
    for (int i = 0; i < 200000; ++i)
        big += char('a' + i % 26);
    writeBytes(path("source.txt"), big);
    writeBytes(path("vide.txt"), "");
    ASSERT_TRUE(QDir().mkdir(path("copie")));

    EXPECT_TRUE(FileCopy(path("source.txt"), path("copie/cis.txt")));
    EXPECT_TRUE(FileCopy(path("vide.txt"), path("copie/vide.txt")));
    EXPECT_EQ(readBytes(path("copie/cis.txt")), big);
    EXPECT_EQ(readBytes(path("copie/vide.txt")), QByteArray());
    EXPECT_TRUE(QFileInfo(path("copie/cis.txt")).permissions() & QFile::ReadOther);
    EXPECT_EQ(entries(path("copie")), (QStringList{"cis.txt", "vide.txt"}));
}

TEST_F(Files, FileCopyWithoutASourceReturnsFalseAndTouchesNothing) {
    writeBytes(path("cible.txt"), "ancien");
    ASSERT_TRUE(QDir().mkdir(path("dossier")));
    EXPECT_FALSE(FileCopy(path("absent.txt"), path("nouvelle.txt")));
    EXPECT_FALSE(FileCopy(path("absent.txt"), path("cible.txt")));
    // A folder given as the source counts as no source.
    EXPECT_FALSE(FileCopy(path("dossier"), path("cible.txt")));
    EXPECT_EQ(readBytes(path("cible.txt")), QByteArray("ancien"));
    EXPECT_EQ(entries(dir.path()), (QStringList{"cible.txt", "dossier"}));
}

TEST_F(Files, FileCopyOntoTheSameFileReturnsFalseAndKeepsItsContent) {
    writeBytes(path("cis.txt"), "contenu");
    ASSERT_TRUE(QDir().mkdir(path("sous")));
    ASSERT_TRUE(QFile::link(path("cis.txt"), path("lien.txt")));
    std::filesystem::create_hard_link(toFsPath(path("cis.txt")), toFsPath(path("dur.txt")));
    // Five names for one file: its path, the path with ./ or sous/.. in it, a symbolic link and a
    // hard link. FileCopy must refuse each of them in both directions, since emptying the target
    // first would destroy the source.
    const QString sameFileOtherwise[] = {
        path("cis.txt"),
        dir.path() + QStringLiteral("/./cis.txt"),
        dir.path() + QStringLiteral("/sous/../cis.txt"),
        path("lien.txt"),
        path("dur.txt"),
    };
    for (const QString& target : sameFileOtherwise) {
        EXPECT_FALSE(FileCopy(path("cis.txt"), target)) << target.toStdString();
        EXPECT_FALSE(FileCopy(target, path("cis.txt"))) << target.toStdString();
    }
    EXPECT_EQ(readBytes(path("cis.txt")), QByteArray("contenu"));
    EXPECT_TRUE(QFileInfo(path("lien.txt")).isSymLink());
    EXPECT_EQ(entries(dir.path()), (QStringList{"cis.txt", "dur.txt", "lien.txt", "sous"}));
}

TEST_F(Files, AFailedCopyLeavesTheTargetIntact) {
    writeBytes(path("source.txt"), "nouveau");
    // A target that is a folder, and one in a folder that does not exist.
    ASSERT_TRUE(QDir().mkdir(path("dossier")));
    // A folder as target is refused and stays a folder; a missing parent folder is not created.
    EXPECT_FALSE(FileCopy(path("source.txt"), path("dossier")));
    EXPECT_FALSE(FileCopy(path("source.txt"), path("absent/cis.txt")));
    EXPECT_TRUE(QFileInfo(path("dossier")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("absent")));

    // A read-only target, a read-only target in a read-only folder, and a
    // new target there.
    ASSERT_TRUE(QDir().mkdir(path("fermé")));
    writeBytes(path("fermé/cis.txt"), "ancien");
    writeBytes(path("lecture.txt"), "ancien");
    // The folder and the source are opened to everyone so that an ordinary user can reach them;
    // only the targets and fermé are made read-only.
    openToEveryone(dir.path());
    openToEveryone(path("source.txt"));
    makeReadOnly(path("fermé/cis.txt"), false);
    makeReadOnly(path("fermé"), true);
    makeReadOnly(path("lecture.txt"), false);
    {
        ObeyFileModes asUser;
        // When asUser.ok() is false, the test is skipped, but fermé is opened again first so that
        // the temporary folder can still be removed.
        if (!asUser.ok()) {
            openToEveryone(path("fermé"));
            GTEST_SKIP() << "cannot act as an ordinary user";
        }
        EXPECT_FALSE(FileCopy(path("source.txt"), path("fermé/cis.txt")));
        EXPECT_FALSE(FileCopy(path("source.txt"), path("fermé/nouveau.txt")));
        EXPECT_FALSE(FileCopy(path("source.txt"), path("lecture.txt")));
    }
    openToEveryone(path("fermé"));
    EXPECT_EQ(readBytes(path("fermé/cis.txt")), QByteArray("ancien"));
    EXPECT_EQ(readBytes(path("lecture.txt")), QByteArray("ancien"));
    // Only cis.txt is there: the refused new target left neither a file nor a temporary one.
    EXPECT_EQ(entries(path("fermé")), QStringList{"cis.txt"});
}

#ifndef Q_OS_WIN
// A target that the user may write, in a folder where he may not create a
// file, is copied onto where it is: same file, mode and owner.
TEST_F(Files, FileCopyOntoAWritableTargetInAFolderThatTakesNoNewFile) {
    ASSERT_TRUE(QDir().mkdir(path("fermé")));
    // A 100000-byte source against a 14-byte target and a 200000-byte target, so the in-place copy
    // is tried both longer and shorter than what it overwrites.
    writeBytes(path("source.txt"), QByteArray(100000, 'n'));
    writeBytes(path("fermé/cis.txt"), "ancien contenu");
    writeBytes(path("fermé/long.txt"), QByteArray(200000, 'a'));
    setMode(path("source.txt"), 0644);
    setMode(path("fermé/cis.txt"), 0666);
    setMode(path("fermé/long.txt"), 0666);
    // 0555 lets anyone read and enter fermé but lets nobody create a file in it, while both
    // targets stay writable at 0666.
    setMode(path("fermé"), 0555);
    setMode(dir.path(), 0755);
    // These identities must come back unchanged: the copy writes into the existing file instead of
    // putting a new one in its place.
    const FileIdentity before = fileIdentity(path("fermé/cis.txt"));
    const FileIdentity beforeLong = fileIdentity(path("fermé/long.txt"));
    {
        ObeyFileModes asUser;
        if (!asUser.ok()) {
            setMode(path("fermé"), 0700);
            GTEST_SKIP() << "cannot act as an ordinary user";
        }
        // Longer, then shorter than the target.
        EXPECT_TRUE(FileCopy(path("source.txt"), path("fermé/cis.txt")));
        EXPECT_TRUE(FileCopy(path("source.txt"), path("fermé/long.txt")));
    }
    // Owner write permission is given back so that the temporary folder can be removed.
    setMode(path("fermé"), 0700);
    // (compared as truths: the texts are too long to print)
    EXPECT_TRUE(readBytes(path("fermé/cis.txt")) == QByteArray(100000, 'n'));
    // long.txt ends at 100000 bytes: the in-place copy cut off the rest of its former 200000.
    EXPECT_TRUE(readBytes(path("fermé/long.txt")) == QByteArray(100000, 'n'));
    EXPECT_EQ(fileIdentity(path("fermé/cis.txt")), before);
    EXPECT_EQ(fileIdentity(path("fermé/long.txt")), beforeLong);
    EXPECT_EQ(entries(path("fermé")), (QStringList{"cis.txt", "long.txt"}));
}

// A copy keeps the target's permission bits and owner, whoever copies; a
// target without any write permission is read-only, for root too.
TEST_F(Files, FileCopyKeepsTheTargetsModeAndOwnerAndLeavesAReadOnlyOne) {
    // Giving files to nobody and switching users needs root, so the test runs only with an
    // effective uid of 0.
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other owners need the tests to run as root";
    // Each case gives the target `mode`, hands it to nobody if nobodysFile is set, and copies as
    // an ordinary user if nobodyCopies is set. The last two cases expect root to be refused,
    // although root passes file-mode checks: a target with no write bit is read-only for FileCopy
    // itself.
    const struct {
        const char* what;
        unsigned mode;
        bool nobodysFile;
        bool nobodyCopies;
        bool copied;
    } cases[] = {
        {"root onto nobody's private file", 0600, true, false, true},
        {"root onto nobody's shared file", 0664, true, false, true},
        {"nobody onto root's file", 0666, false, true, true},
        {"nobody onto his own file", 0604, true, true, true},
        {"root onto a read-only file", 0444, false, false, false},
        {"root onto a file without permissions", 0000, true, false, false},
    };
    writeBytes(path("source.txt"), "nouveau");
    setMode(path("source.txt"), 0644);
    setMode(dir.path(), 0777);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path("cible.txt"), "ancien");
        setMode(path("cible.txt"), c.mode);
        if (c.nobodysFile)
            giveToNobody(path("cible.txt"));
        const FileIdentity before = fileIdentity(path("cible.txt"));
        {
            // The optional holds an ObeyFileModes only for the cases where nobody copies, and it
            // ends with the inner block, before the checks that follow.
            std::optional<ObeyFileModes> asUser;
            if (c.nobodyCopies && !asUser.emplace().ok())
                GTEST_SKIP() << "cannot act as an ordinary user";
            EXPECT_EQ(FileCopy(path("source.txt"), path("cible.txt")), c.copied);
        }
        const FileIdentity after = fileIdentity(path("cible.txt"));
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.owner, before.owner);
        EXPECT_EQ(after.group, before.group);
        // A refused copy must leave the whole identity as it was, not only the mode and owner.
        if (!c.copied) {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(readBytes(path("cible.txt")), QByteArray(c.copied ? "nouveau" : "ancien"));
        EXPECT_EQ(entries(dir.path()), (QStringList{"cible.txt", "source.txt"}));
        QFile::remove(path("cible.txt"));
    }
}

// Copied onto in place, a target whose write fails half-way (here at the
// size the process may write) is given back its former content.
TEST_F(Files, AnInPlaceCopyThatFailsHalfWayLeavesTheTargetAsItWas) {
    ASSERT_TRUE(QDir().mkdir(path("fermé")));
    writeBytes(path("source.txt"), QByteArray(100000, 'n'));
    writeBytes(path("fermé/cis.txt"), "ancien contenu");
    setMode(path("source.txt"), 0644);
    setMode(path("fermé/cis.txt"), 0666);
    setMode(path("fermé"), 0555);
    setMode(dir.path(), 0755);
    struct rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; with the
    // signal ignored, the oversized write fails with an error that FileCopy has to handle.
    const auto previousSignal = signal(SIGXFSZ, SIG_IGN);
    {
        ObeyFileModes asUser;
        if (!asUser.ok()) {
            setMode(path("fermé"), 0700);
            GTEST_SKIP() << "cannot act as an ordinary user";
        }
        struct rlimit small = limit;
        // A 50000-byte limit lets the 100000-byte copy get about halfway, well past the 14 bytes
        // of the old content, before the write fails.
        small.rlim_cur = 50000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        EXPECT_FALSE(FileCopy(path("source.txt"), path("fermé/cis.txt")));
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    signal(SIGXFSZ, previousSignal);
    setMode(path("fermé"), 0700);
    // The target has its former 14 bytes back, and no copy or temporary file is left in fermé.
    EXPECT_EQ(readBytes(path("fermé/cis.txt")), QByteArray("ancien contenu"));
    EXPECT_EQ(entries(path("fermé")), QStringList{"cis.txt"});
}
#endif

TEST_F(Files, GetFileDateGivesTheLastWriteTimeToTheEvenSecond) {
    struct Case {
        QDateTime written;
        QDateTime read; // invalid: no date (0)
    } cases[] = {
        {kWhen, QDateTime(QDate(2015, 3, 15), QTime(10, 20, 30))},
        {QDateTime(QDate(2015, 3, 15), QTime(10, 20, 30)),
         QDateTime(QDate(2015, 3, 15), QTime(10, 20, 30))},
        {QDateTime(QDate(1980, 1, 1), QTime(0, 0, 1)), QDateTime(QDate(1980, 1, 1), QTime(0, 0))},
        {QDateTime(QDate(2107, 12, 31), QTime(23, 59, 59)),
         QDateTime(QDate(2107, 12, 31), QTime(23, 59, 58))},
        {QDateTime(QDate(1979, 12, 31), QTime(23, 59, 59)), QDateTime()},
        {QDateTime(QDate(1975, 6, 1), QTime(12, 0)), QDateTime()},
        {QDateTime(QDate(2108, 1, 1), QTime(0, 0)), QDateTime()},
    };
    // Each time is read back rounded down to an even second, so 31.25 seconds gives 30 and 59
    // gives 58; a time just before the first case's or just after the last's gives 0 instead.
    writeBytes(path("cis.txt"), "x");
    for (const Case& c : cases) {
        setLastWrite(path("cis.txt"), c.written);
        const TDateTime date = GetFileDate(path("cis.txt"));
        if (c.read.isValid())
            EXPECT_EQ(TDateTimeToQDateTime(date), c.read) << c.written.toString().toStdString();
        else
            EXPECT_EQ(date, 0) << c.written.toString().toStdString();
    }
    // The value itself: days since 30 December 1899 and the time as fraction.
    setLastWrite(path("cis.txt"), QDateTime(QDate(2015, 3, 15), QTime(6, 0)));
    // A quarter of a day is six hours, so a write at 06:00 on day 42078 reads back as exactly
    // 42078.25.
    EXPECT_DOUBLE_EQ(GetFileDate(path("cis.txt")), 42078.25);
}

TEST_F(Files, GetFileDateFindsFoldersHiddenFilesAndWildcards) {
    const QDateTime folderTime(QDate(2016, 1, 2), QTime(3, 4, 6));
    const QDateTime hiddenTime(QDate(2017, 5, 6), QTime(7, 8, 10));
    const QDateTime cisTime(QDate(2018, 9, 10), QTime(11, 12, 14));
    ASSERT_TRUE(QDir().mkdir(path("Base 2016")));
    writeBytes(path(".cache.dat"), "x");
    writeBytes(path("CIS.txt"), "x");
    setLastWrite(path("Base 2016"), folderTime);
    setLastWrite(path(".cache.dat"), hiddenTime);
    setLastWrite(path("CIS.txt"), cisTime);

    // Names are matched as given: * and ? work as wildcards, brackets do not form a set, a folder
    // part before the name or a trailing slash finds nothing, and case is ignored only where
    // kWindowsPathRules holds.
    struct Case {
        const char* name;
        QDateTime read; // invalid: no date
    } cases[] = {
        {"Base 2016", folderTime},   {".cache.dat", hiddenTime},
        {"CIS.txt", cisTime},        {"*.txt", cisTime},
        {"C?S.*", cisTime},          {"*.dat", hiddenTime},
        {"Base*", folderTime},       {"*.TXT", kWindowsPathRules ? cisTime : QDateTime()},
        {"absent.txt", QDateTime()}, {"*.pdf", QDateTime()},
        {"[CB]*", QDateTime()}, // brackets are plain characters
        {"*/CIS.txt", QDateTime()},  {"Base 2016/", QDateTime()},
    };
    for (const Case& c : cases) {
        const TDateTime date = GetFileDate(path(c.name));
        if (c.read.isValid())
            EXPECT_EQ(TDateTimeToQDateTime(date), c.read) << c.name;
        else
            EXPECT_EQ(date, 0) << c.name;
    }
    // An empty name finds nothing and gives 0.
    EXPECT_EQ(GetFileDate(QString()), 0);
}
