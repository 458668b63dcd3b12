#include "kv32_ini.h"
#include "qt_printers.h"
#include "util_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/resource.h>
#endif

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

// A value with a blank at either end (a file name may end with one) or
// between a pair of quotes goes between double quotes, which a read takes off
// again, as the profile reader does.
TEST_F(SettingsFile, AValueThatAReadWouldTrimIsWrittenBetweenQuotes) {
    const struct {
        const char* value;
        const char* line; // as it stands in the file
    } cases[] = {
        {"/data/cis.txt ", "CIS.TXT=\"/data/cis.txt \""},
        {" /data/cis.txt", "CIS.TXT=\" /data/cis.txt\""},
        {"\t", "CIS.TXT=\"\t\""},
        {" ", "CIS.TXT=\" \""},
        {"\"entre\"", "CIS.TXT=\"\"entre\"\""},
        {"'entre'", "CIS.TXT=\"'entre'\""},
        {"\"\"", "CIS.TXT=\"\"\"\""},
        {"\"", "CIS.TXT=\""},
        {"'", "CIS.TXT='"},
        {"\"a'", "CIS.TXT=\"a'"},
        {"a \"b\"", "CIS.TXT=a \"b\""},
        {"", "CIS.TXT="},
    };
    for (const auto& c : cases) {
        const QString value = QString::fromUtf8(c.value);
        WriteIniString("ANSM", "CIS.TXT", value, ini);
        EXPECT_EQ(readBytes(ini), "[ANSM]\n" + QByteArray(c.line) + "\n") << c.value;
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "défaut", ini), value) << c.value;
        QFile::remove(ini);
    }
}

// What a read finds in a file written by hand, as the profile reader takes it.
TEST_F(SettingsFile, AReadFollowsTheProfileReadersRules) {
    const struct {
        const char* what;
        QByteArray file;
        const char* value; // nullptr: the default
    } cases[] = {
        {"blanks around the key and the value", "[ANSM]\n  CIS.TXT \t=  /a b \t\n", "/a b"},
        {"blanks around the section name", " [ ANSM ] \nCIS.TXT=/a\n", "/a"},
        {"text after the heading", "[ANSM] ; base\nCIS.TXT=/a\n", "/a"},
        {"CRLF and a byte-order mark", "\xEF\xBB\xBF[ANSM]\r\nCIS.TXT=/a\r\n", "/a"},
        {"no final line end", "[ANSM]\nCIS.TXT=/a", "/a"},
        {"the first entry of a key", "[ANSM]\nCIS.TXT=/a\nCIS.TXT=/b\n", "/a"},
        {"a second section of the name", "[ANSM]\nX=1\n[Y]\n[ANSM]\nCIS.TXT=/a\n", "/a"},
        {"double quotes", "[ANSM]\nCIS.TXT=\" /a \"\n", " /a "},
        {"single quotes", "[ANSM]\nCIS.TXT='/a'\n", "/a"},
        {"quotes that do not pair", "[ANSM]\nCIS.TXT=\"/a'\n", "\"/a'"},
        {"one quote", "[ANSM]\nCIS.TXT=\"\n", "\""},
        {"one pair only", "[ANSM]\nCIS.TXT=''/a''\n", "'/a'"},
        {"an unclosed heading heads nothing", "[ANSM]\n[Notes\nCIS.TXT=/a\n", "/a"},
        {"comments", "[ANSM]\n;CIS.TXT=/b\n # CIS.TXT=/c\nCIS.TXT=/a\n", "/a"},
        {"a line without \"=\" is no entry", "[ANSM]\nCIS.TXT\nCIS.TXT=/a\n", "/a"},
        {"an \"=\" in the value", "[ANSM]\nCIS.TXT=/a=b\n", "/a=b"},
        {"before any section", "CIS.TXT=/a\n[ANSM]\n", nullptr},
        {"in another section", "[ansm]\nCIS.TXT=/a\n[ANSM]\n", nullptr},
        {"a heading without a name", "[]\nCIS.TXT=/a\n[ANSM]\n", nullptr},
    };
    for (const auto& c : cases) {
        writeBytes(ini, c.file);
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "<défaut>", ini),
                  c.value ? QString::fromUtf8(c.value) : QStringLiteral("<défaut>"))
            << c.what;
    }
}

// A hand-edited file keeps every line but the one written, byte for byte:
// lines the format does not know, comments, blank lines, line ends, a
// byte-order mark, a missing final line end. Writing the same value again
// leaves the file as it is.
TEST_F(SettingsFile, AWriteChangesOnlyItsOwnLineAndTheSameWriteNothing) {
    const struct {
        const char* what;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    } cases[] = {
        {"unknown lines, comments and blank lines",
         "; réglages\nnotes libres\n\n[Outil]\n  # position\nForm_CIS = 1:2:3:4  \n\n"
         "[ANSM]\nCIS.TXT=/ancien\nligne inconnue\n",
         "ANSM", "CIS.TXT", "/nouveau",
         "; réglages\nnotes libres\n\n[Outil]\n  # position\nForm_CIS = 1:2:3:4  \n\n"
         "[ANSM]\nCIS.TXT=/nouveau\nligne inconnue\n"},
        {"blanks around the value stay", "[Outil]\nForm_CIS = 1:2:3:4  \n", "Outil", "Form_CIS",
         "5:6:7:8", "[Outil]\nForm_CIS = 5:6:7:8  \n"},
        {"a quoted value", "[ANSM]\nCIS.TXT='/ancien'\n", "ANSM", "CIS.TXT", "/nouveau",
         "[ANSM]\nCIS.TXT=/nouveau\n"},
        {"an empty value keeps the line end after a lone CR", "[ANSM]\nCIS.TXT =\r/a\n", "ANSM",
         "CIS.TXT", "", "[ANSM]\nCIS.TXT =\n"},
        {"CRLF, a new key after the section's last entry",
         "[cisbrowser]\r\nForm_CIS=1:2:3:4\r\n\r\n; fin\r\n[ANSM]\r\nCIS.TXT=/a\r\n", "cisbrowser",
         "Autre", "x",
         "[cisbrowser]\r\nForm_CIS=1:2:3:4\r\nAutre=x\r\n\r\n; fin\r\n[ANSM]\r\n"
         "CIS.TXT=/a\r\n"},
        {"a byte-order mark, a new section at the end", "\xEF\xBB\xBF[ANSM]\r\nCIS.TXT=/a\r\n",
         "cisbrowser", "Form_CIS", "1:2:3:4",
         "\xEF\xBB\xBF[ANSM]\r\nCIS.TXT=/a\r\n\r\n[cisbrowser]\r\nForm_CIS=1:2:3:4\r\n"},
        {"a key in a second section of the name", "[ANSM]\nX=1\n[Outil]\nY=2\n[ANSM]\nCIS.TXT=/a\n",
         "ANSM", "CIS.TXT", "/b", "[ANSM]\nX=1\n[Outil]\nY=2\n[ANSM]\nCIS.TXT=/b\n"},
        {"a new key goes to the first section of the name",
         "[ANSM]\nX=1\n[Outil]\nY=2\n[ANSM]\nZ=3\n", "ANSM", "CIS.TXT", "/b",
         "[ANSM]\nX=1\nCIS.TXT=/b\n[Outil]\nY=2\n[ANSM]\nZ=3\n"},
        {"an unclosed heading takes no line in", "[Outil]\nForm_CIS=1:2:3:4\n[Notes\nOther=1\n",
         "Outil", "Form_CIS", "5:6:7:8", "[Outil]\nForm_CIS=5:6:7:8\n[Notes\nOther=1\n"},
        {"an unclosed heading is no section", "[Outil]\nForm_CIS=1:2:3:4\n[Notes\nOther=1\n",
         "Notes", "Other", "2", "[Outil]\nForm_CIS=1:2:3:4\n[Notes\nOther=1\n\n[Notes]\nOther=2\n"},
        {"no final line end, the key's line", "[ANSM]\nCIS.TXT=/a", "ANSM", "CIS.TXT", "/b",
         "[ANSM]\nCIS.TXT=/b"},
        {"no final line end, a new key", "[ANSM]\nX=1", "ANSM", "CIS.TXT", "/b",
         "[ANSM]\nX=1\nCIS.TXT=/b\n"},
        {"no final line end, a new section", "[ANSM]\nX=1", "Outil", "Form_CIS", "1",
         "[ANSM]\nX=1\n\n[Outil]\nForm_CIS=1\n"},
        {"a section without entries", "[ANSM]\n\n[Outil]\n", "ANSM", "CIS.TXT", "/b",
         "[ANSM]\nCIS.TXT=/b\n\n[Outil]\n"},
        {"the section's unknown last line", "[ANSM]\nX=1\nnote\n\n", "ANSM", "CIS.TXT", "/b",
         "[ANSM]\nX=1\nnote\nCIS.TXT=/b\n\n"},
        {"an empty file", "", "ANSM", "CIS.TXT", "/b", "[ANSM]\nCIS.TXT=/b\n"},
        {"comments alone", "; rien\n", "ANSM", "CIS.TXT", "/b", "; rien\n\n[ANSM]\nCIS.TXT=/b\n"},
        {"after a blank last line", "[A]\nX=1\n\n", "ANSM", "CIS.TXT", "/b",
         "[A]\nX=1\n\n[ANSM]\nCIS.TXT=/b\n"},
        {"the part before the first section", "; tête\n[A]\nX=1\n", "", "K", "v",
         "K=v\n; tête\n[A]\nX=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(ini, c.before);
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        const QString value = QString::fromUtf8(c.value);
        WriteIniString(section, key, value, ini);
        EXPECT_EQ(readBytes(ini), c.after);
        EXPECT_EQ(ReadIniString(section, key, "<défaut>", ini), value);
        WriteIniString(section, key, value, ini);
        EXPECT_EQ(readBytes(ini), c.after);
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
        {"", "", ""},              // empty names
        {"ANSM", "", "v"},         // an empty key
        {"ANSM", " CIS.TXT", "v"}, // blanks around a name
        {"ANSM\t", "CIS.TXT", "v"},
        {"ANSM", "CIS=TXT", "v"},  // "=" in a key
        {"ANSM", ";CIS.TXT", "v"}, // a key read as a comment or a section
        {"ANSM", "#CIS.TXT", "v"},
        {"ANSM", "[CIS.TXT", "v"},
        {"AN\nSM", "CIS.TXT", "v"}, // a line break in a name
        {"ANSM", "CIS\r.TXT", "v"},
    };
    writeBytes(ini, kExisting);
    expectWriteRefused(ini, QStringLiteral("/data/a") + QChar(u'\0') + QStringLiteral("b"));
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

// A heading's name runs to the last "]" of its line, so a section name may
// hold "]" anywhere: a program copied as "cisbrowser[1]" keeps its window's
// place under that name.
TEST_F(SettingsFile, ASectionNameHoldingABracketIsWrittenAndReadBack) {
    const char* names[] = {"cisbrowser[1]", "AN]SM", "]", "[", "[x]", "a]b]c", "]]"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString section = QString::fromUtf8(name);
        writeBytes(ini, kExisting);
        WriteIniString(section, "Form_CIS", "1:2:3:4", ini);
        EXPECT_EQ(readBytes(ini), kExisting + "\n[" + name + "]\nForm_CIS=1:2:3:4\n");
        WriteIniString(section, "Form_CIS", "5:6:7:8", ini);
        WriteIniString(section, "Autre", "x", ini);
        EXPECT_EQ(readBytes(ini), kExisting + "\n[" + name + "]\nForm_CIS=5:6:7:8\nAutre=x\n");
        EXPECT_EQ(ReadIniString(section, "Form_CIS", "<défaut>", ini), QStringLiteral("5:6:7:8"));
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "<défaut>", ini),
                  QStringLiteral("/data/ancien.txt"));
    }

    // The program itself under such a name: its own settings file.
    SetAppPathForTesting(dir.filePath(QStringLiteral("cisbrowser[1]")));
    ASSERT_EQ(GetAppName(), QStringLiteral("cisbrowser[1]"));
    WriteIniString(GetAppName(), "Form_CIS", "100:50:700:480");
    WriteIniString("ANSM", "CIS.TXT", "/data/cis.txt");
    EXPECT_EQ(
        readBytes(dir.filePath(QStringLiteral("cisbrowser[1].INI"))),
        QByteArray("[cisbrowser[1]]\nForm_CIS=100:50:700:480\n\n[ANSM]\nCIS.TXT=/data/cis.txt\n"));
    EXPECT_EQ(ReadIniString(GetAppName(), "Form_CIS", "<défaut>"),
              QStringLiteral("100:50:700:480"));
}

namespace {

// The encodings a settings file may come in, as editors save it.
enum class TIniEncoding { Utf8, Utf8Mark, Utf16LE, Utf16BE, Windows1252 };

const struct {
    TIniEncoding encoding;
    const char* name;
} kIniEncodings[] = {
    {TIniEncoding::Utf8, "UTF-8"},
    {TIniEncoding::Utf8Mark, "UTF-8 with its mark"},
    {TIniEncoding::Utf16LE, "UTF-16 little-endian with its mark"},
    {TIniEncoding::Utf16BE, "UTF-16 big-endian with its mark"},
    {TIniEncoding::Windows1252, "Windows-1252"},
};

// The text's bytes in the encoding; Windows-1252 is given Latin-1 text only.
QByteArray encoded(TIniEncoding encoding, const QString& text) {
    switch (encoding) {
    case TIniEncoding::Utf8:
        return text.toUtf8();
    case TIniEncoding::Utf8Mark:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case TIniEncoding::Utf16LE:
        return QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(text);
    case TIniEncoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom)(text);
    case TIniEncoding::Windows1252:
        return text.toLatin1();
    }
    return {};
}

const QString kEncodedBefore = QStringLiteral("; Réglages de l'outil\r\n"
                                              "[cisbrowser]\r\n"
                                              "Form_CIS=100:50:700:480\r\n"
                                              "\r\n"
                                              "[ANSM]\r\n"
                                              "CIS.TXT=C:\\Données\\cis.txt\r\n"
                                              "notes libres\r\n");

} // namespace

// A file saved in another encoding by an editor of another system reads as
// its text: its encoding is recognised as the CIS file's is.
TEST_F(SettingsFile, AFileInEachEncodingReadsAsItsText) {
    for (const auto& e : kIniEncodings) {
        SCOPED_TRACE(e.name);
        writeBytes(ini, encoded(e.encoding, kEncodedBefore));
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "<défaut>", ini),
                  QStringLiteral("C:\\Données\\cis.txt"));
        EXPECT_EQ(ReadIniString("cisbrowser", "Form_CIS", "<défaut>", ini),
                  QStringLiteral("100:50:700:480"));
        EXPECT_EQ(ReadIniString("ANSM", "notes libres", "<défaut>", ini),
                  QStringLiteral("<défaut>"));
    }
}

// A write keeps the file in its encoding, with its mark and its line ends:
// the changed value, a new key and a new section are written as the rest.
TEST_F(SettingsFile, AWriteKeepsTheFilesEncodingMarkAndLineEnds) {
    const QString after = QStringLiteral("; Réglages de l'outil\r\n"
                                         "[cisbrowser]\r\n"
                                         "Form_CIS=1:2:3:4\r\n"
                                         "Écran=à côté\r\n"
                                         "\r\n"
                                         "[ANSM]\r\n"
                                         "CIS.TXT=D:\\Été\\cis.txt\r\n"
                                         "notes libres\r\n"
                                         "\r\n"
                                         "[Réglé]\r\n"
                                         "clé=\" été \"\r\n");
    for (const auto& e : kIniEncodings) {
        SCOPED_TRACE(e.name);
        writeBytes(ini, encoded(e.encoding, kEncodedBefore));
        for (int round = 0; round < 2; ++round) {
            WriteIniString("cisbrowser", "Form_CIS", "1:2:3:4", ini);
            WriteIniString("ANSM", "CIS.TXT", "D:\\Été\\cis.txt", ini);
            WriteIniString("cisbrowser", "Écran", "à côté", ini);
            WriteIniString("Réglé", "clé", " été ", ini);
            EXPECT_EQ(readBytes(ini), encoded(e.encoding, after)) << "round " << round;
        }
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "<défaut>", ini),
                  QStringLiteral("D:\\Été\\cis.txt"));
        EXPECT_EQ(ReadIniString("cisbrowser", "Écran", "<défaut>", ini), QStringLiteral("à côté"));
        EXPECT_EQ(ReadIniString("Réglé", "clé", "<défaut>", ini), QStringLiteral(" été "));
    }
}

// A file in a single-byte encoding keeps it while it can hold the text, and
// is otherwise rewritten whole in UTF-8 with the same text: never a file of
// two encodings, never a character replaced. A later read must recognise the
// encoding again, which decides the form of a file that was all ASCII.
TEST_F(SettingsFile, AWindows1252FileKeepsItsEncodingOrBecomesUtf8Whole) {
    const struct {
        const char* what;
        QByteArray before;
        const char* value; // of [ANSM] CIS.TXT, UTF-8
        QByteArray after;
        const char* other; // [] Autre before and after (UTF-8), if any
    } cases[] = {
        {"a value Windows-1252 holds", "; R\xE9glages\r\n[ANSM]\r\nCIS.TXT=C:\\a.txt\r\n",
         "C:\\\xE2\x82\xAC\xC5\x93uvre\\\xC3\xA9t\xC3\xA9.txt",
         "; R\xE9glages\r\n[ANSM]\r\nCIS.TXT=C:\\\x80\x9Cuvre\\\xE9t\xE9.txt\r\n", nullptr},
        {"a character beyond Windows-1252", "Autre=\xE9t\xE9\r\n[ANSM]\r\nCIS.TXT=C:\\a.txt\r\n",
         "C:\\\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "Autre=\xC3\xA9t\xC3\xA9\r\n[ANSM]\r\nCIS.TXT=C:\\\xC5\x81\xC3\xB3"
         "d\xC5\xBA\r\n",
         "\xC3\xA9t\xC3\xA9"},
        {"an ASCII file takes an accent in UTF-8", "[ANSM]\r\nCIS.TXT=C:\\a.txt\r\n",
         "C:\\Donn\xC3\xA9"
         "es",
         "[ANSM]\r\nCIS.TXT=C:\\Donn\xC3\xA9"
         "es\r\n",
         nullptr},
        {"an ASCII file and a value whose Windows-1252 bytes read as UTF-8",
         "[ANSM]\r\nCIS.TXT=C:\\a.txt\r\n", "C:\\\xC3\x83\xC2\xA9",
         "[ANSM]\r\nCIS.TXT=C:\\\xC3\x83\xC2\xA9\r\n", nullptr},
        {"the new value would make the file read as UTF-8", "[ANSM]\r\nCIS.TXT=C:\\\xE9\r\n",
         "C:\\\xC3\x83\xC2\xA9", "[ANSM]\r\nCIS.TXT=C:\\\xC3\x83\xC2\xA9\r\n", nullptr},
        {"the value replaced would leave the rest reading as UTF-8",
         "Autre=\xC3\xA9\r\n[ANSM]\r\nCIS.TXT=C:\\\xE9\r\n", "C:\\x",
         "Autre=\xC3\x83\xC2\xA9\r\n[ANSM]\r\nCIS.TXT=C:\\x\r\n", "\xC3\x83\xC2\xA9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString value = QString::fromUtf8(c.value);
        writeBytes(ini, c.before);
        if (c.other) {
            EXPECT_EQ(ReadIniString("", "Autre", "<défaut>", ini), QString::fromUtf8(c.other));
        }
        WriteIniString("ANSM", "CIS.TXT", value, ini);
        EXPECT_EQ(readBytes(ini), c.after);
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "<défaut>", ini), value);
        if (c.other) {
            EXPECT_EQ(ReadIniString("", "Autre", "<défaut>", ini), QString::fromUtf8(c.other));
        }
        WriteIniString("ANSM", "CIS.TXT", value, ini);
        EXPECT_EQ(readBytes(ini), c.after);
    }
}

// UTF-16 holds every value, a character beyond the first plane included;
// a last odd byte, which a read leaves out, stays last.
TEST_F(SettingsFile, AUtf16FileHoldsAnyValueAndKeepsAnOddLastByte) {
    const QString music = QString::fromUtf8("C:\\\xF0\x9D\x84\x9E\\cis.txt");
    for (TIniEncoding encoding : {TIniEncoding::Utf16LE, TIniEncoding::Utf16BE}) {
        SCOPED_TRACE(encoding == TIniEncoding::Utf16LE ? "little-endian" : "big-endian");
        writeBytes(ini, encoded(encoding, QStringLiteral("[ANSM]\r\nCIS.TXT=C:\\a.txt\r\n")) + "x");
        WriteIniString("ANSM", "CIS.TXT", music, ini);
        WriteIniString("Outil", "Form_CIS", "1:2:3:4", ini);
        EXPECT_EQ(readBytes(ini), encoded(encoding, "[ANSM]\r\nCIS.TXT=" + music +
                                                        "\r\n\r\n[Outil]\r\nForm_CIS=1:2:3:4\r\n") +
                                      "x");
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "<défaut>", ini), music);
    }
}

// A character that has no form in UTF-8 is refused, the file untouched.
TEST_F(SettingsFile, AnUnpairedSurrogateIsRefusedInUtf8) {
    writeBytes(ini, kExisting);
    expectWriteRefused(ini, QStringLiteral("C:\\") + QChar(0xD834) + QStringLiteral("\\cis.txt"));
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

// A folder that takes no new file, holding a settings file that the user may
// not write either: nothing changes.
TEST_F(SettingsFile, AReadOnlyFolderLeavesAFileTheUserMayNotWriteUnchanged) {
    writeBytes(ini, kExisting);
    makeReadOnly(ini, false);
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

#ifndef Q_OS_WIN
// A settings file that the user may write, in a folder where he may not
// create a file (a program installed by someone else, its settings file
// opened to its users), is written where it is: same file, mode and owner.
TEST_F(SettingsFile, AWritableFileInAFolderThatTakesNoNewFileIsWrittenInPlace) {
    writeBytes(ini, kExisting);
    setMode(ini, 0666);
    setMode(dir.path(), 0555);
    const FileIdentity before = fileIdentity(ini);
    {
        ObeyFileModes asUser;
        if (!asUser.ok()) {
            setMode(dir.path(), 0700);
            GTEST_SKIP() << "cannot act as an ordinary user";
        }
        WriteIniString("ANSM", "CIS.TXT", "/data/nouveau.txt", ini);
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "", ini), QStringLiteral("/data/nouveau.txt"));
        // Longer and shorter than before.
        WriteIniString("Nouvelle", "clé", QString(300, u'x'), ini);
        WriteIniString("Nouvelle", "clé", "y", ini);
    }
    setMode(dir.path(), 0700);
    QByteArray expected = kExisting;
    expected.replace("/data/ancien.txt", "/data/nouveau.txt");
    EXPECT_EQ(readBytes(ini), expected + "\n[Nouvelle]\nclé=y\n");
    EXPECT_EQ(fileIdentity(ini), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Outil.INI")});
}

// A file without any write permission is read-only for every user, root
// included, and is left as it was.
TEST_F(SettingsFile, AFileWithoutWritePermissionIsReadOnlyEvenForRoot) {
    for (const unsigned mode : {0444u, 0400u, 0000u}) {
        writeBytes(ini, kExisting);
        setMode(ini, mode);
        const FileIdentity before = fileIdentity(ini);
        expectWriteRefused(ini, QStringLiteral("/data/nouveau.txt"));
        EXPECT_EQ(fileIdentity(ini), before) << std::oct << mode;
        setMode(ini, 0600);
        EXPECT_EQ(readBytes(ini), kExisting) << std::oct << mode;
        QFile::remove(ini);
    }
}

// A write keeps the file's permission bits and its owner, whoever writes:
// root writing a user's file, a user writing a file that others own.
TEST_F(SettingsFile, AWriteKeepsTheFilesModeAndOwner) {
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other owners need the tests to run as root";
    const struct {
        const char* what;
        unsigned mode;
        bool nobodysFile;
        bool nobodyWrites;
    } cases[] = {
        {"root writes his own file", 0640, false, false},
        {"root writes nobody's private file", 0600, true, false},
        {"root writes nobody's shared file", 0664, true, false},
        {"nobody writes root's file", 0666, false, true},
        {"nobody writes his own file", 0604, true, true},
    };
    setMode(dir.path(), 0777);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(ini, kExisting);
        setMode(ini, c.mode);
        if (c.nobodysFile)
            giveToNobody(ini);
        const FileIdentity before = fileIdentity(ini);
        {
            std::optional<ObeyFileModes> asUser;
            if (c.nobodyWrites && !asUser.emplace().ok())
                GTEST_SKIP() << "cannot act as an ordinary user";
            WriteIniString("ANSM", "CIS.TXT", "/data/nouveau.txt", ini);
            WriteIniString("Nouvelle", "clé", "x", ini);
        }
        const FileIdentity after = fileIdentity(ini);
        EXPECT_EQ(after.mode, before.mode);
        EXPECT_EQ(after.owner, before.owner);
        EXPECT_EQ(after.group, before.group);
        EXPECT_EQ(ReadIniString("ANSM", "CIS.TXT", "", ini), QStringLiteral("/data/nouveau.txt"));
        QFile::remove(ini);
    }
}

// Written in place, a file whose write fails half-way (here at the size the
// process may write) is given back its former content.
TEST_F(SettingsFile, AnInPlaceWriteThatFailsHalfWayLeavesTheFileAsItWas) {
    writeBytes(ini, kExisting);
    setMode(ini, 0666);
    setMode(dir.path(), 0555);
    struct rlimit limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto previousSignal = signal(SIGXFSZ, SIG_IGN);
    {
        ObeyFileModes asUser;
        if (!asUser.ok()) {
            setMode(dir.path(), 0700);
            GTEST_SKIP() << "cannot act as an ordinary user";
        }
        struct rlimit small = limit;
        small.rlim_cur = rlim_t(kExisting.size() + 20);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        expectWriteRefused(ini, QString(500, u'x'));
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    signal(SIGXFSZ, previousSignal);
    setMode(dir.path(), 0700);
    EXPECT_EQ(readBytes(ini), kExisting);
}
#endif
