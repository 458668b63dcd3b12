/*
 * Checks how the program's folder, name and settings-file path are derived from an executable
 * path, under Windows rules or other rules chosen by a flag. One shared table feeds both an
 * exact-value test and a check that each folder ends in a single delimiter. The last test uses the
 * running executable and the SetAppPathForTesting seam, which an empty path clears.
 */
#include "kv32_ini.h"
#include "qt_printers.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Holds one executable path and the folder, name and settings file expected under the rules that
// windows selects.
struct PathCase {
    const char* exe;
    bool windows;
    const char* folder;
    const char* name;
    const char* ini;
};

// The traced cases show several rules. A drive with no delimiter, as in "C:Outil.exe", gets "\"
// appended to its folder. Only the last extension is dropped, so "Base.ancien.exe" gives
// "Base.ancien". The settings file keeps the path's original case.
const PathCase kPathCases[] = {
    // Windows rules: "\", "/" and ":" end a folder part; only A-Z lowered.
    {"C:\\Programmes\\ÉTUDE\\Outil.exe", true, "c:\\programmes\\Étude\\", "Outil",
     "C:\\Programmes\\ÉTUDE\\Outil.INI"},
    {"D:\\Outils.2015\\Base.ancien.exe", true, "d:\\outils.2015\\", "Base.ancien",
     "D:\\Outils.2015\\Base.ancien.INI"},
    {"D:\\Outils.2015\\Base", true, "d:\\outils.2015\\", "Base", "D:\\Outils.2015\\Base.INI"},
    {"C:Outil.exe", true, "c:\\", "Outil", "C:Outil.INI"},
    {"C:/Qt/Bin/Outil.EXE", true, "c:/qt/bin/", "Outil", "C:/Qt/Bin/Outil.INI"},
    // Other systems: only "/" ends a folder part, and the folder keeps its case.
    {"/opt/CisBrowser/cisbrowser", false, "/opt/CisBrowser/", "cisbrowser",
     "/opt/CisBrowser/cisbrowser.INI"},
    {"/opt/Outils.2015/Base.ancien.bin", false, "/opt/Outils.2015/", "Base.ancien",
     "/opt/Outils.2015/Base.ancien.INI"},
    {"/opt/Outils.2015/Base", false, "/opt/Outils.2015/", "Base", "/opt/Outils.2015/Base.INI"},
    {"/opt/ÉTUDE/Outil.exe", false, "/opt/ÉTUDE/", "Outil", "/opt/ÉTUDE/Outil.INI"},
    {"/home/u/C:\\x\\Outil.exe", false, "/home/u/", "C:\\x\\Outil", "/home/u/C:\\x\\Outil.INI"},
};

} // namespace

TEST(ProgramPaths, FolderNameAndSettingsFileFollowThePlatformRules) {
    for (const PathCase& c : kPathCases) {
        const QString exe = QString::fromUtf8(c.exe);
        EXPECT_EQ(AppFolderFor(exe, c.windows), QString::fromUtf8(c.folder)) << c.exe;
        EXPECT_EQ(AppNameFor(exe, c.windows), QString::fromUtf8(c.name)) << c.exe;
        EXPECT_EQ(IniFileNameFor(exe, c.windows), QString::fromUtf8(c.ini)) << c.exe;
    }
}

// Either slash may end the folder, since "C:/Qt/Bin/" keeps its forward slash. The character
// before it must not be another delimiter.
TEST(ProgramPaths, TheFolderEndsWithExactlyOneDelimiter) {
    for (const PathCase& c : kPathCases) {
        const QString folder = AppFolderFor(QString::fromUtf8(c.exe), c.windows);
        const QChar delimiter = c.windows ? u'\\' : u'/';
        ASSERT_GE(folder.size(), 2) << c.exe;
        const bool endsOnce = (folder.endsWith(delimiter) || folder.endsWith(u'/')) &&
                              folder[folder.size() - 2] != u'\\' &&
                              folder[folder.size() - 2] != u'/';
        EXPECT_TRUE(endsOnce) << c.exe << " -> " << folder.toStdString();
    }
}

// An empty executable path yields an empty settings-file name under both rules.
TEST(ProgramPaths, NoSettingsFileWithoutAPath) {
    EXPECT_EQ(IniFileNameFor(QString(), false), QString());
    EXPECT_EQ(IniFileNameFor(QString(), true), QString());
}

TEST(ProgramPaths, TheRunningProgramAndTheTestSeam) {
#ifndef Q_OS_WIN
    const QString exe = QCoreApplication::applicationFilePath();
    EXPECT_EQ(GetAppName(), QStringLiteral("test_util"));
    EXPECT_EQ(GetAppFolder(), QFileInfo(exe).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(GetIniFileName(), exe + QStringLiteral(".INI"));

    SetAppPathForTesting(QStringLiteral("/tmp/Essai/Prog.bin"));
    EXPECT_EQ(GetAppFolder(), QStringLiteral("/tmp/Essai/"));
    EXPECT_EQ(GetAppName(), QStringLiteral("Prog"));
    EXPECT_EQ(GetIniFileName(), QStringLiteral("/tmp/Essai/Prog.INI"));

    // An empty path clears the seam, and the names come from the running program again.
    SetAppPathForTesting(QString());
    EXPECT_EQ(GetIniFileName(), exe + QStringLiteral(".INI"));
#endif
}
