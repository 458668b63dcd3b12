// The drop import: a file dropped onto the window becomes the base after a
// confirmation, is copied beside the program and reported.
#include "jvchecklistbox.h"
#include "kv32_ini.h"
#include "labelededit.h"
#include "main_window_fixture.h"
#include "qt_printers.h"
#include "statusbar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

const QString Doliprane = Product("60234100", "DOLIPRANE 500 mg, comprimé");
const QString Dafalgan = Product("64793681", "DAFALGAN 500 mg, gélule");
const QString Aspirine = Product("60001111", "ASPIRINE 500 mg, comprimé");
const QString Kardegic = Product("60002222", "KARDEGIC 75 mg, poudre", "Non commercialisée");

// The day the dropped files were last written, long before the tests run.
const QDateTime FileDay(QDate(2015, 3, 15), QTime(10, 30), Qt::UTC);

QByteArray Bytes(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Confirmation(const QString& path) {
    return QStringLiteral("Charger le fichier ?\r\n\r\n") + path +
           QStringLiteral("\r\n\r\nLe Chargement complet de près de 30.000 médicaments peut "
                          "prendre quelques petites secondes, merci de patienter ...");
}

QString Information(int lines) {
    return QStringLiteral("Le fichier \"CIS.TXT\" a été correctement chargé\r\n"
                          "\r\n"
                          "Il comporte %1 entrée(s)\r\n"
                          "\r\n"
                          "Une copie en sera conservée à côté du programme, vous pouvez supprimer "
                          "le fichier CIS.TXT déposé\r\n"
                          "\r\n"
                          "Vous pouvez commencer la recherche ...")
        .arg(lines);
}

QString DateText(const QDate& date) {
    return QStringLiteral("Base de données CIS du ") +
           QLocale::system().toString(date, QLocale::ShortFormat);
}

class Drop : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The program starts beside its cis.txt of two products.
        startFile = folder.Write(QStringLiteral("cis.txt"), Bytes({Doliprane, Dafalgan}));
        setDate(startFile, FileDay.addYears(-5));
        form.DoCreate();
        ASSERT_EQ(form.Base.Count(), 2);
        ASSERT_EQ(CisFilePath, startFile);
        // The cursor as each box shows.
        dialogs.onBox = [this](const TDialogRequest&) {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            cursors << (cursor ? std::optional(cursor->shape()) : std::nullopt);
        };
    }

    // A file elsewhere than the program's folder, last written on FileDay.
    QString writeElsewhere(const QString& name, const QByteArray& bytes) {
        const QString path = elsewhere.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        setDate(path, FileDay);
        return QDir::toNativeSeparators(path);
    }
    static void setDate(const QString& path, const QDateTime& when) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    QString inProgramFolder(const QString& name) const {
        return QDir::toNativeSeparators(folder.Path() + QLatin1Char('/') + name);
    }
    QStringList baseLines() const {
        QStringList lines;
        for (int i = 0; i < form.Base.Count(); ++i)
            lines << form.Base.Line(i);
        return lines;
    }
    // The base, its path and the four panels.
    QStringList state() const {
        QStringList s = baseLines();
        s << CisFilePath;
        for (int i = 0; i < 4; ++i)
            s << panel(i);
        return s;
    }
    QStringList programFolderFiles() const {
        return QDir(folder.Path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir elsewhere;
    QString startFile;
    QList<std::optional<Qt::CursorShape>> cursors;
};

TEST_F(Drop, AConfirmedFileBecomesTheBaseIsCopiedAndReported) {
    const QString dropped =
        writeElsewhere(QStringLiteral("CIS_bdpm.txt"), Bytes({Aspirine, Kardegic, Dafalgan}));
    focus(form.btn_close);
    dropFiles({dropped});

    ASSERT_EQ(dialogs.boxes.size(), 2);
    const TDialogRequest& confirm = dialogs.boxes[0];
    EXPECT_EQ(confirm.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(confirm.caption, QStringLiteral("Confirmer"));
    EXPECT_EQ(confirm.text, Confirmation(dropped));
    ASSERT_EQ(confirm.buttons.size(), 2);
    EXPECT_EQ(confirm.buttons[0].caption, QStringLiteral("OK"));
    EXPECT_EQ(confirm.buttons[0].result, mrOk);
    EXPECT_EQ(confirm.buttons[1].caption, QStringLiteral("Annuler"));
    EXPECT_EQ(confirm.buttons[1].result, mrCancel);
    EXPECT_EQ(confirm.defaultIndex, 0);
    EXPECT_EQ(confirm.escapeResult, mrCancel);
    const TDialogRequest& inform = dialogs.boxes[1];
    EXPECT_EQ(inform.type, TMsgDlgType::mtInformation);
    EXPECT_EQ(inform.caption, QStringLiteral("Informations"));
    EXPECT_EQ(inform.text, Information(3));
    ASSERT_EQ(inform.buttons.size(), 1);
    EXPECT_EQ(inform.buttons[0].caption, QStringLiteral("OK"));
    // The hourglass while asking, the normal pointer once loaded.
    EXPECT_EQ(cursors, (QList<std::optional<Qt::CursorShape>>{Qt::WaitCursor, std::nullopt}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    EXPECT_EQ(baseLines(), (QStringList{Aspirine, Kardegic, Dafalgan}));
    EXPECT_EQ(CisFilePath, dropped);
    // Copied under its own name; the program's cis.txt is another file.
    EXPECT_EQ(ReadBytes(inProgramFolder(QStringLiteral("CIS_bdpm.txt"))), ReadBytes(dropped));
    EXPECT_EQ(ReadBytes(startFile), Bytes({Doliprane, Dafalgan}));
    EXPECT_EQ(panel(0), QStringLiteral("3"));
    // The file's own date, not the drop's.
    EXPECT_EQ(panel(3), DateText(FileDay.toLocalTime().date()));
    EXPECT_NE(panel(3), DateText(QDate::currentDate()));
    EXPECT_TRUE(form.Edit1->hasFocus());

    // The next search runs over the new base; the close keeps the new path.
    search(QStringLiteral("KARDEGIC"));
    EXPECT_EQ(form.JvCheckListBox1->Items(), QStringList{ResultLine(Kardegic)});
    form.Close();
    EXPECT_TRUE(folder.IniBytes().contains("CIS.TXT=" + dropped.toUtf8()));
}

TEST_F(Drop, CancelChangesNothing) {
    const QString dropped = writeElsewhere(QStringLiteral("cis.txt"), Bytes({Aspirine}));
    focus(form.JvCheckListBox1);
    const QStringList before = state();
    const QStringList files = programFolderFiles();
    // Its button, then Esc or the close box.
    for (const TModalResult answer : {mrCancel, mrNone}) {
        dialogs.boxes.clear();
        cursors.clear();
        dialogs.answers = {answer};
        dropFiles({dropped});
        EXPECT_EQ(boxTexts(), QStringList{Confirmation(dropped)});
        EXPECT_EQ(cursors, QList<std::optional<Qt::CursorShape>>{Qt::WaitCursor});
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(state(), before);
        EXPECT_EQ(programFolderFiles(), files);
        EXPECT_EQ(ReadBytes(startFile), Bytes({Doliprane, Dafalgan}));
        EXPECT_TRUE(form.JvCheckListBox1->hasFocus());
    }
}

TEST_F(Drop, OnlyTheFirstOfSeveralFilesCounts) {
    const QString first = writeElsewhere(QStringLiteral("premier.txt"), Bytes({Aspirine}));
    const QString second = writeElsewhere(QStringLiteral("second.txt"), Bytes({Kardegic}));
    dropFiles({first, second});
    EXPECT_EQ(boxTexts(), (QStringList{Confirmation(first), Information(1)}));
    EXPECT_EQ(baseLines(), QStringList{Aspirine});
    EXPECT_EQ(CisFilePath, first);
    EXPECT_TRUE(QFileInfo::exists(inProgramFolder(QStringLiteral("premier.txt"))));
    EXPECT_FALSE(QFileInfo::exists(inProgramFolder(QStringLiteral("second.txt"))));
}

TEST_F(Drop, AnyReadableFileIsTakenAsItIs) {
    const struct {
        const char* what;
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"not a CIS file",
         "Bonjour,\nceci n'est pas une base.\n",
         {"Bonjour,", "ceci n'est pas une base."}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        dialogs.boxes.clear();
        const QString dropped = writeElsewhere(QStringLiteral("autre.txt"), c.bytes);
        dropFiles({dropped});
        EXPECT_EQ(boxTexts(), (QStringList{Confirmation(dropped), Information(c.lines.size())}))
            << c.what;
        EXPECT_EQ(baseLines(), c.lines) << c.what;
        EXPECT_EQ(panel(0), QString::number(c.lines.size())) << c.what;
        // A date even for an empty base, never "manquante".
        EXPECT_EQ(panel(3), DateText(FileDay.toLocalTime().date())) << c.what;
        EXPECT_EQ(ReadBytes(inProgramFolder(QStringLiteral("autre.txt"))), c.bytes) << c.what;
    }
    // The empty base then asks for the file again.
    dialogs.boxes.clear();
    dialogs.answers = {mrCancel};
    search(QStringLiteral("BONJOUR"));
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes.front().caption, QStringLiteral("Avertissement"));
}

TEST_F(Drop, APathThatCannotBeReadIsReportedAndTheBaseKept) {
    QDir(elsewhere.path()).mkdir(QStringLiteral("dossier"));
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"a folder", QDir::toNativeSeparators(elsewhere.filePath(QStringLiteral("dossier")))},
        {"a file gone", QDir::toNativeSeparators(elsewhere.filePath(QStringLiteral("parti.txt")))},
    };
    search(QStringLiteral("DAFALGAN"));
    for (const auto& c : cases) {
        dialogs.boxes.clear();
        cursors.clear();
        focus(form.JvCheckListBox1);
        const QStringList before = state();
        const QStringList files = programFolderFiles();
        dropFiles({c.path});
        ASSERT_EQ(dialogs.boxes.size(), 2) << c.what;
        EXPECT_EQ(dialogs.boxes[0].text, Confirmation(c.path)) << c.what;
        const TDialogRequest& error = dialogs.boxes[1];
        EXPECT_EQ(error.type, TMsgDlgType::mtError) << c.what;
        EXPECT_TRUE(error.text.startsWith(QStringLiteral("Impossible d'ouvrir le fichier \"") +
                                          c.path + QStringLiteral("\". ")))
            << error.text.toStdString();
        // The normal pointer is back before the error shows.
        EXPECT_EQ(cursors, (QList<std::optional<Qt::CursorShape>>{Qt::WaitCursor, std::nullopt}))
            << c.what;
        EXPECT_EQ(state(), before) << c.what;
        EXPECT_EQ(programFolderFiles(), files) << c.what;
        EXPECT_TRUE(form.JvCheckListBox1->hasFocus()) << c.what;
    }
    // The base in use still answers, and the close keeps its path.
    search(QStringLiteral("DOLIPRANE"));
    EXPECT_EQ(form.JvCheckListBox1->Items(), QStringList{ResultLine(Doliprane)});
    form.Close();
    EXPECT_TRUE(folder.IniBytes().contains("CIS.TXT=" + startFile.toUtf8()));
}

TEST_F(Drop, AFileFromTheProgramsFolderStaysIntact) {
    const QString dropped = inProgramFolder(QStringLiteral("CIS_2026.txt"));
    folder.Write(QStringLiteral("CIS_2026.txt"), Bytes({Aspirine, Kardegic}));
    setDate(dropped, FileDay);
    dropFiles({dropped});
    EXPECT_EQ(boxTexts(), (QStringList{Confirmation(dropped), Information(2)}));
    EXPECT_EQ(baseLines(), (QStringList{Aspirine, Kardegic}));
    EXPECT_EQ(ReadBytes(dropped), Bytes({Aspirine, Kardegic}));
    EXPECT_EQ(QFileInfo(dropped).lastModified(), FileDay);
    EXPECT_EQ(CisFilePath, dropped);
}

TEST_F(Drop, AnOlderFileOfTheSameNameBesideTheProgramIsReplaced) {
    const QString dropped = writeElsewhere(QStringLiteral("cis.txt"), Bytes({Aspirine}));
    dropFiles({dropped});
    EXPECT_EQ(ReadBytes(startFile), Bytes({Aspirine}));
    EXPECT_EQ(QFileInfo(startFile).lastModified(), FileDay);
    EXPECT_EQ(CisFilePath, dropped);
}

// Where names are case-sensitive, the program folder's file named like the
// dropped one in other letters is the one replaced, under its own name: the
// next start, once the dropped file is deleted, finds the new lines there.
TEST_F(Drop, ACopyReplacesTheFileNamedLikeItInOtherLetters) {
    const QString dropped = writeElsewhere(QStringLiteral("CIS.TXT"), Bytes({Aspirine, Kardegic}));
    dropFiles({dropped});
    EXPECT_EQ(boxTexts(), (QStringList{Confirmation(dropped), Information(2)}));
    EXPECT_EQ(ReadBytes(startFile), Bytes({Aspirine, Kardegic}));
    EXPECT_EQ(QFileInfo(startFile).lastModified(), FileDay);
    EXPECT_EQ(programFolderFiles(), QStringList{QStringLiteral("cis.txt")});
    form.Close();
    ASSERT_TRUE(ApplicationTerminated());

    // The user deletes the dropped file, as the box invites, and starts again.
    ASSERT_TRUE(QFile::remove(dropped));
    CisFilePath.clear();
    TForm_CIS next;
    next.DoCreate();
    EXPECT_EQ(CisFilePath, startFile);
    EXPECT_EQ(next.Base.Count(), 2);
    EXPECT_EQ(next.Base.Line(0), Aspirine);
    EXPECT_EQ(next.Base.Line(1), Kardegic);
}

// Which file of the program folder the copy replaces: the dropped name
// itself first, else the first of its other spellings in name order; a file
// dropped from the program folder, however spelt, is left as it is.
TEST_F(Drop, TheCopysTargetAmongSpellingsOfItsName) {
    struct Case {
        const char* what;
        QStringList before;   // besides cis.txt, each holding its own name
        const char* dropped;  // "@x": the program folder's x; else from elsewhere
        const char* replaced; // the program folder's file that gets the new lines
    } cases[] = {
        {"the exact name first", {"CIS.TXT"}, "CIS.TXT", "CIS.TXT"},
        {"else the first in name order", {"Cis.txt"}, "cis.TXT", "Cis.txt"},
        {"a folder is no file", {"dossier:CIS.TXT"}, "CIS.TXT", "cis.txt"},
        {"no spelling: its own name", {}, "CIS_bdpm.txt", "CIS_bdpm.txt"},
        {"dropped from the program folder", {"CIS.TXT"}, "@CIS.TXT", nullptr},
        {"its other spelling from there", {}, "@CIS.TXT", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder own;
        const QString folderPath = own.Path() + QLatin1Char('/');
        own.Write(QStringLiteral("cis.txt"), "cis.txt");
        for (const QString& name : c.before) {
            if (name.startsWith(QStringLiteral("dossier:")))
                QDir(own.Path()).mkdir(name.mid(8));
            else
                own.Write(name, name.toUtf8());
        }
        QString dropped = QString::fromUtf8(c.dropped);
        if (dropped.startsWith(QLatin1Char('@'))) {
            dropped = folderPath + dropped.mid(1);
            if (!QFileInfo::exists(dropped))
                own.Write(dropped.mid(folderPath.size()), Bytes({Aspirine}));
        } else {
            dropped = writeElsewhere(dropped, Bytes({Aspirine}));
        }
        QMap<QString, QByteArray> expected;
        for (const QString& name : QDir(own.Path()).entryList(QDir::Files))
            expected[name] = ReadBytes(folderPath + name);
        if (c.replaced)
            expected[QString::fromUtf8(c.replaced)] = Bytes({Aspirine});

        dialogs.boxes.clear();
        dropFiles({dropped});
        EXPECT_EQ(boxTexts(), (QStringList{Confirmation(dropped), Information(1)}));
        QMap<QString, QByteArray> after;
        for (const QString& name : QDir(own.Path()).entryList(QDir::Files))
            after[name] = ReadBytes(folderPath + name);
        EXPECT_EQ(after, expected);
        EXPECT_EQ(CisFilePath, dropped);
    }
}

// The program and its settings file are never replaced by the copy: a file
// dropped from elsewhere and named like either, in any spelling that the
// folder's lookup takes for it, or a second name of the program, becomes the
// base from where it lies; its copy fails without a word.
TEST_F(Drop, TheProgramAndItsSettingsFileAreNeverReplaced) {
    struct Case {
        const char* what;
        const char* dropped;
        bool settingsFile; // a settings file lies beside the program
        // The program folder's cis.txt is a second name of the program.
        enum { None, SymbolicLink, HardLink } secondName;
    } cases[] = {
        {"the program's name", "cisbrowser", false, Case::None},
        {"the program's name in capitals", "CISBROWSER", true, Case::None},
        {"the settings file's name", "cisbrowser.INI", true, Case::None},
        {"the settings file's name, no settings file yet", "cisbrowser.INI", false, Case::None},
        {"the settings file's name spelt otherwise", "CisBrowser.ini", true, Case::None},
        {"another spelling, no settings file yet", "cisbrowser.ini", false, Case::None},
        {"a link to the program", "cis.txt", false, Case::SymbolicLink},
        {"a hard link to the program", "cis.txt", true, Case::HardLink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder own;
        const QString folderPath = own.Path() + QLatin1Char('/');
        own.Write(QStringLiteral("cisbrowser"), "\x7F"
                                                "ELF le programme");
        QFile::setPermissions(own.ExePath(), QFile::permissions(own.ExePath()) | QFile::ExeOwner |
                                                 QFile::ExeGroup | QFile::ExeOther);
        if (c.settingsFile)
            own.Write(QStringLiteral("cisbrowser.INI"), "[ANSM]\nCIS.TXT=/data/cis.txt\n");
        const QString secondName = folderPath + QStringLiteral("cis.txt");
        if (c.secondName == Case::SymbolicLink) {
            ASSERT_TRUE(QFile::link(own.ExePath(), secondName));
        } else if (c.secondName == Case::HardLink) {
            std::error_code error;
            std::filesystem::create_hard_link(QFile::encodeName(own.ExePath()).toStdString(),
                                              QFile::encodeName(secondName).toStdString(), error);
            ASSERT_FALSE(error) << error.message();
        }
        QMap<QString, QByteArray> before;
        for (const QString& name : QDir(own.Path()).entryList(QDir::Files))
            before[name] = ReadBytes(folderPath + name);
        const QString dropped =
            writeElsewhere(QString::fromUtf8(c.dropped), Bytes({Aspirine, Kardegic}));

        dialogs.boxes.clear();
        dropFiles({dropped});
        EXPECT_EQ(boxTexts(), (QStringList{Confirmation(dropped), Information(2)}));
        EXPECT_EQ(baseLines(), (QStringList{Aspirine, Kardegic}));
        EXPECT_EQ(CisFilePath, dropped);
        QMap<QString, QByteArray> after;
        for (const QString& name : QDir(own.Path()).entryList(QDir::Files))
            after[name] = ReadBytes(folderPath + name);
        EXPECT_EQ(after, before);
        EXPECT_TRUE(QFileInfo(own.ExePath()).isExecutable());
        QFile::remove(dropped);
    }
}

// A file named like the settings file, dropped and confirmed: the close
// writes the settings into the settings file as it was, and the next start
// loads the dropped file from where it lies.
TEST_F(Drop, AFileNamedLikeTheSettingsFileLeavesTheSettingsAsTheyWere) {
    const QByteArray settings = "; les réglages\n[ANSM]\nCIS.TXT=" + startFile.toUtf8() + "\n";
    folder.Write(QStringLiteral("cisbrowser.INI"), settings);
    const QString dropped =
        writeElsewhere(QStringLiteral("cisbrowser.INI"), Bytes({Aspirine, Kardegic}));
    dropFiles({dropped});
    EXPECT_EQ(folder.IniBytes(), settings);
    form.Close();
    ASSERT_TRUE(ApplicationTerminated());
    const QByteArray stored = folder.IniBytes();
    EXPECT_TRUE(stored.startsWith("; les réglages\n[ANSM]\nCIS.TXT=" + dropped.toUtf8() + "\n"))
        << stored.toStdString();
    EXPECT_FALSE(stored.contains("60001111")) << stored.toStdString();

    CisFilePath.clear();
    TForm_CIS next;
    next.DoCreate();
    EXPECT_EQ(CisFilePath, dropped);
    EXPECT_EQ(next.Base.Count(), 2);
}

// A file name may end with a blank: such a path is stored so that it reads
// back exactly, the close succeeds and the next start loads the same file.
TEST_F(Drop, APathEndingWithABlankIsStoredAndFoundAgain) {
    const QString dropped = writeElsewhere(QStringLiteral("cis.txt "), Bytes({Aspirine}));
    dropFiles({dropped});
    ASSERT_EQ(CisFilePath, dropped);
    dialogs.boxes.clear();
    EXPECT_NO_THROW(form.Close());
    EXPECT_TRUE(dialogs.boxes.isEmpty()) << boxTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_EQ(ReadIniString(QStringLiteral("ANSM"), QStringLiteral("CIS.TXT"), QString()), dropped);

    CisFilePath.clear();
    TForm_CIS next;
    next.DoCreate();
    EXPECT_EQ(CisFilePath, dropped);
    EXPECT_EQ(next.Base.Count(), 1);
}

TEST_F(Drop, EarlierResultsStayAndCanStillBeShown) {
    search(QStringLiteral("500 MG"));
    ASSERT_EQ(form.JvCheckListBox1->Count(), 2);
    const QStringList results = form.JvCheckListBox1->Items();
    const QString panel1 = panel(1), panel2 = panel(2);
    const QString caption = form.windowTitle();

    dropFiles({writeElsewhere(QStringLiteral("cis.txt"), Bytes({Aspirine, Kardegic}))});
    EXPECT_EQ(form.JvCheckListBox1->Items(), results);
    EXPECT_EQ(panel(1), panel1);
    EXPECT_EQ(panel(2), panel2);
    EXPECT_EQ(form.windowTitle(), caption);
    EXPECT_EQ(form.Edit_NOM->text(), QStringLiteral("DOLIPRANE 500 mg, comprimé"));

    // A click on the second one shows it, from its own line.
    QTest::qWait(0);
    const QPoint row =
        form.JvCheckListBox1->visualRect(form.JvCheckListBox1->Model()->index(1)).center();
    QTest::mouseClick(form.JvCheckListBox1->viewport(), Qt::LeftButton, {}, row);
    EXPECT_EQ(form.Edit_NOM->text(), QStringLiteral("DAFALGAN 500 mg, gélule"));
    EXPECT_EQ(form.Edit_CIP->text(), QStringLiteral("64793681"));
}

} // namespace
