#include "kv32_ini.h"
#include "qt_printers.h"
#include "util_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("Outil.INI"));
    }
    void TearDown() override { SetAppPathForTesting(QString()); }

    // Expects the write to fail with the settings file's name in the message.
    void expectWriteRefused(const QString& fileName, const QString& value) {
        try {
            WriteIniString(QStringLiteral("ANSM"), QStringLiteral("CIS.TXT"), value, fileName);
            ADD_FAILURE() << "no error for " << fileName.toStdString();
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Impossible d'écrire dans ") + fileName);
        }
    }

    QTemporaryDir dir;
    QString ini;
};

const QByteArray kExisting = "; Réglages de l'outil\n"
                             "[Outil]\n"
                             "; position de la fenêtre\n"
                             "Form_CIS=100:50:700:480\n"
                             "Autre=valeur\n"
                             "\n"
                             "[ANSM]\n"
                             "CIS.TXT=/data/ancien.txt\n"
                             "[Divers]\n"
                             "clé=été\n"
                             "; fin du fichier\n";

} // namespace

TEST_F(SettingsFile, AMissingFileGivesTheDefaultAndIsNotCreated) {
    EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "défaut", ini), QStringLiteral("défaut"));
    EXPECT_FALSE(QFileInfo::exists(ini));
}

TEST_F(SettingsFile, MissingSectionOrKeyGivesTheDefaultAnEmptyValueDoesNot) {
    writeBytes(ini, "[ANSM]\nCIS.TXT=\n");
    EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "défaut", ini), QString());
    EXPECT_EQ(ReadIniString("ANSM", "Autre", "défaut", ini), QStringLiteral("défaut"));
    EXPECT_EQ(ReadIniString("Autre", "CIS.TXT", "défaut", ini), QStringLiteral("défaut"));
    // Names are taken exactly as written.
    EXPECT_EQ(ReadIniString("ansm", "CIS.TXT", "défaut", ini), QStringLiteral("défaut"));
    EXPECT_EQ(ReadIniString("ANSM", "cis.txt", "défaut", ini), QStringLiteral("défaut"));
}

TEST_F(SettingsFile, ALongValueIsReadBackCutTo2047Characters) {
    QString value;
    for (int i = 0; i < 3000; ++i)
        value += QChar(u'a' + i % 26);
    WriteIniString("ANSM", "CIS.TXT", value, ini);
    EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "", ini), value.left(2047));
    WriteIniString("ANSM", "CIS.TXT", value.left(2047), ini);
    EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "", ini), value.left(2047));
}

TEST_F(SettingsFile, ValuesComeBackExactlyAsWritten) {
    const char* values[] = {
        "C:\\Programmes\\ÉTUDE\\CIS.TXT",
        "/home/pharma/Base, copie=2/cis.txt",
        "a;b#c [d] \"e\" 'f'",
        "",
        "100:50:700:480",
        "-1200:0:1:1",
    };
    for (const char* v : values) {
        const QString value = QString::fromUtf8(v);
        WriteIniString("ANSM", "CIS.TXT", value, ini);
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "défaut", ini), value) << v;
    }
}

TEST_F(SettingsFile, TheFileIsUtf8WithoutBlanksAroundTheEqualsSign) {
    WriteIniString("ANSM", "CIS.TXT", QStringLiteral("C:\\Base\\Été.txt"), ini);
    const QByteArray text = readBytes(ini);
    EXPECT_TRUE(text.contains("[ANSM]")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nCIS.TXT=C:\\Base\\\xC3\x89t\xC3\xA9.txt")) << text.toStdString();
}

TEST_F(SettingsFile, TwoKeysSideBySideAndASecondWriteOfTheSameKey) {
    WriteIniString("ANSM", "CIS.TXT", "/a/cis.txt", ini);
    WriteIniString("Outil", "Form_CIS", "1:2:3:4", ini);
    EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "", ini), QStringLiteral("/a/cis.txt"));
    EXPECT_EQ(ReadIniString("Outil", "Form_CIS", "", ini), QStringLiteral("1:2:3:4"));

    WriteIniString("ANSM", "CIS.TXT", "/b/cis.txt", ini);
    EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "", ini), QStringLiteral("/b/cis.txt"));
    EXPECT_EQ(ReadIniString("Outil", "Form_CIS", "", ini), QStringLiteral("1:2:3:4"));
}

TEST_F(SettingsFile, AWriteKeepsEveryOtherEntrySectionAndComment) {
    writeBytes(ini, kExisting);
    WriteIniString("ANSM", "CIS.TXT", "/data/nouveau.txt", ini);
    WriteIniString("Outil", "Form_CIS", "1:2:3:4", ini);
    WriteIniString("Nouvelle", "clé", "x", ini);

    const QByteArray text = readBytes(ini);
    for (const char* line :
         {"; Réglages de l'outil", "[Outil]", "; position de la fenêtre", "Form_CIS=1:2:3:4",
          "Autre=valeur", "[ANSM]", "CIS.TXT=/data/nouveau.txt", "[Divers]", "clé=été",
          "; fin du fichier", "[Nouvelle]"}) {
        EXPECT_TRUE(text.contains(QByteArray(line) + '\n')) << line << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains("ancien")) << text.toStdString();
    EXPECT_EQ(text.count("; fin du fichier"), 1) << text.toStdString();
    EXPECT_EQ(ReadIniString("Divers", "clé", "", ini), QStringLiteral("été"));
    EXPECT_EQ(ReadIniString("Outil", "Autre", "", ini), QStringLiteral("valeur"));
}

TEST_F(SettingsFile, AnEmptyNameMeansTheProgramsOwnSettingsFile) {
    SetAppPathForTesting(dir.filePath(QStringLiteral("Outil.bin")));
    ASSERT_EQ(GetIniFileName(), ini);
    WriteIniString("ANSM", "CIS.TXT", "/par/défaut");
    EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "", GetIniFileName()),
              QStringLiteral("/par/défaut"));
    WriteIniString("ANSM", "CIS.TXT", "/explicite", GetIniFileName());
    EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", ""), QStringLiteral("/explicite"));
    EXPECT_TRUE(QFileInfo::exists(ini));
}

TEST_F(SettingsFile, AFileThatCannotBeCreatedRaisesTheWriteError) {
    // The parent "folder" is a plain file: no mode or user can write there.
    const QString plain = dir.filePath(QStringLiteral("fichier"));
    writeBytes(plain, "x");
    const QString fileName = plain + QStringLiteral("/Outil.INI");
    expectWriteRefused(fileName, QStringLiteral("v"));
    EXPECT_EQ(readBytes(plain), QByteArray("x"));

    // A folder under the settings file's name.
    const QString folder = dir.filePath(QStringLiteral("Dossier.INI"));
    ASSERT_TRUE(QDir().mkdir(folder));
    expectWriteRefused(folder, QStringLiteral("v"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(SettingsFile, ALineBreakIsRefusedAndTheFileIsLeftAsItWas) {
    writeBytes(ini, kExisting);
    expectWriteRefused(ini, QStringLiteral("/data/a\n[Outil]\nForm_CIS=0:0:1:1"));
    expectWriteRefused(ini, QStringLiteral("/data/a\rb"));
    EXPECT_EQ(readBytes(ini), kExisting);
}

// Texts that the file cannot give back as written are refused, the file
// untouched, instead of being stored in a form a read would not return
// (found by fuzzing the write and read round trip).
TEST_F(SettingsFile, ATextThatWouldNotReadBackIsRefused) {
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"", "", ""},                           // empty names
        {"ANSM", "", "v"},                      // an empty key
        {"ANSM", "CIS.TXT", " /data/cis.txt "}, // blanks around a value
        {"ANSM", "CIS.TXT", "\t"},
        {"ANSM", " CIS.TXT", "v"}, // blanks around a name
        {"ANSM\t", "CIS.TXT", "v"},
        {"ANSM", "CIS=TXT", "v"},  // "=" in a key
        {"AN]SM", "CIS.TXT", "v"}, // "]" in a section
        {"ANSM", ";CIS.TXT", "v"}, // a key read as a comment or a section
        {"ANSM", "#CIS.TXT", "v"},
        {"ANSM", "[CIS.TXT", "v"},
    };
    writeBytes(ini, kExisting);
    for (const auto& c : cases) {
        try {
            WriteIniString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                           QString::fromUtf8(c.value), ini);
            ADD_FAILURE() << "no error for [" << c.section << "] " << c.key << "=" << c.value;
        } catch (const EIniFileException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Impossible d'écrire dans ") + ini);
        }
    }
    EXPECT_EQ(readBytes(ini), kExisting);
}

TEST_F(SettingsFile, AReadOnlyFileIsLeftByteForByteUnchanged) {
    writeBytes(ini, kExisting);
    openToEveryone(dir.path());
    makeReadOnly(ini, false);
    {
        ObeyFileModes asUser;
        if (!asUser.ok())
            GTEST_SKIP() << "cannot act as an ordinary user";
        expectWriteRefused(ini, QStringLiteral("/data/nouveau.txt"));
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "", ini), QStringLiteral("/data/ancien.txt"));
    }
    EXPECT_EQ(readBytes(ini), kExisting);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Outil.INI")});
}

TEST_F(SettingsFile, AReadOnlyFolderLeavesTheFileByteForByteUnchanged) {
    writeBytes(ini, kExisting);
    openToEveryone(ini);
    makeReadOnly(dir.path(), true);
    {
        ObeyFileModes asUser;
        if (!asUser.ok()) {
            openToEveryone(dir.path());
            GTEST_SKIP() << "cannot act as an ordinary user";
        }
        expectWriteRefused(ini, QStringLiteral("/data/nouveau.txt"));
        // A new file cannot be created there either.
        expectWriteRefused(dir.filePath(QStringLiteral("Autre.INI")), QStringLiteral("v"));
    }
    openToEveryone(dir.path());
    EXPECT_EQ(readBytes(ini), kExisting);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Outil.INI")});
}
