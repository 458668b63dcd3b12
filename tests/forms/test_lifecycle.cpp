// The main window from its creation to its end, in a program folder of its
// own: the settings file, the CIS file found or missing, the first showing,
// the ways to close and to quit.
#include "application.h"
#include "frm_cis.h"
#include "geometry_printers.h"
#include "jvdragdrop.h"
#include "kv32_ini.h"
#include "program_folder.h"
#include "qt_printers.h"
#include "statusbar.h"
#include "util/util_test_support.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStringEncoder>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {
const QByteArray kTwoProducts =
    "60002283\tANASTROZOLE 1 mg\tcomprimé\torale\tAutorisation active\t"
    "Procédure nationale\tCommercialisée\t16/03/2011\t\t\tLABO\tNon\r\n"
    "61266250\tA 313 pommade\tpommade\tcutanée\tAutorisation active\t"
    "Procédure nationale\tCommercialisée\t12/03/1998\t\t\tLABO\tNon\r\n";
const QByteArray kThreeLines = "a\r\nb\r\nc\r\n";

QString panel(const TForm_CIS& form, int index) {
    return form.StatusBar1->PanelText(index);
}

// Where the window's frame goes at its first showing: the middle of the
// primary screen.
QPoint centredPlace(const QSize& frame) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return QPoint(std::max(screen.left() + (screen.width() - frame.width()) / 2, screen.left()),
                  std::max(screen.top() + (screen.height() - frame.height()) / 2, screen.top()));
}

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override {
        ResetApplicationTerminated();
        CisFilePath.clear();
    }
    void TearDown() override {
        form.reset();
        ResetApplicationTerminated();
        CisFilePath.clear();
    }
    // The settings file as a person would write it.
    void writeSettings(const QString& text) {
        folder.Write(QStringLiteral("cisbrowser.INI"), text.toUtf8());
    }
    QString storedGeometry() const {
        return ReadIniString(QStringLiteral("cisbrowser"), QStringLiteral("Form_CIS"),
                             QStringLiteral("<absent>"));
    }
    QString storedCisPath() const {
        return ReadIniString(QStringLiteral("ANSM"), QStringLiteral("CIS.TXT"),
                             QStringLiteral("<absent>"));
    }
    // Start-up's part: the window, then its creation handler.
    void create() {
        form = std::make_unique<TForm_CIS>();
        form->DoCreate();
    }
    // The message loop's part: the first showing.
    void showWindow() {
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // "&Fermer", an error leaving the click shown as the application shows it.
    void clickClose() {
        RunShowingErrors([this] {
            form->btn_close->click();
            return true;
        });
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const TDialogRequest& box : dialogs.boxes)
            texts << box.text;
        return texts;
    }
    QString programFolderFile(const QString& name) const { return GetAppFolder() + name; }

    ProgramFolder folder;
    DialogRecorder dialogs;
    std::unique_ptr<TForm_CIS> form;
};
} // namespace

TEST_F(Lifecycle, FirstStartWithNothingThenCloseWritesGeometryThenTheFallbackPath) {
    create();
    EXPECT_EQ(panel(*form, 0), QStringLiteral("0"));
    EXPECT_EQ(panel(*form, 1), QString());
    EXPECT_EQ(panel(*form, 2), QString());
    EXPECT_EQ(panel(*form, 3), QStringLiteral("Base de données CIS manquante"));
    EXPECT_EQ(form->Base.Count(), 0);
    EXPECT_EQ(CisFilePath, programFolderFile(QStringLiteral("cis.txt")));
    EXPECT_TRUE(form->JvDragDrop1->AcceptDrag());
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_TRUE(folder.IniBytes().isEmpty()); // reading creates nothing

    // The window keeps the size of its definition, framed once shown.
    const QSize defined = form->size();
    showWindow();
    EXPECT_EQ(form->size(), defined);
    EXPECT_EQ(form->frameGeometry().topLeft(), centredPlace(form->frameGeometry().size()));

    clickClose();
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    const QRect frame = form->frameGeometry();
    EXPECT_EQ(storedGeometry(), QStringLiteral("%1:%2:%3:%4")
                                    .arg(frame.left())
                                    .arg(frame.top())
                                    .arg(frame.width())
                                    .arg(frame.height()));
    EXPECT_EQ(storedCisPath(), programFolderFile(QStringLiteral("cis.txt")));
    // Written in that order: the geometry's section comes first in the new file.
    const QByteArray ini = folder.IniBytes();
    EXPECT_LT(ini.indexOf("[cisbrowser]"), ini.indexOf("[ANSM]")) << ini.toStdString();
}

TEST_F(Lifecycle, WhichCisFileIsLoaded) {
    struct Case {
        const char* what;
        QStringList files;   // written into the program folder, each with kThreeLines
        QStringList folders; // made in the program folder
        const char* stored;  // nullptr: no entry; "@x": the program folder's x
        const char* used;    // the path in use afterwards, in the program folder
        int lines;
    } cases[] = {
        {"stored file present", {"base.txt", "cis.txt"}, {}, "@base.txt", "base.txt", 3},
        {"stored file missing, the folder's cis.txt", {"cis.txt"}, {}, "@parti.txt", "cis.txt", 3},
        {"stored file missing, nothing", {}, {}, "@parti.txt", "cis.txt", 0},
        {"stored path a folder", {"cis.txt"}, {"dossier"}, "@dossier", "cis.txt", 3},
        {"stored path empty", {"cis.txt"}, {}, "", "cis.txt", 3},
        {"no entry", {"cis.txt"}, {}, nullptr, "cis.txt", 3},
        {"only CIS.TXT", {"CIS.TXT"}, {}, nullptr, "CIS.TXT", 3},
        {"Cis.txt and CIS.TXT: name order", {"Cis.txt", "CIS.TXT"}, {}, nullptr, "CIS.TXT", 3},
        {"cis.txt before any variant", {"CIS.TXT", "cis.txt"}, {}, "", "cis.txt", 3},
        {"a folder cis.txt is no file", {"Cis.TXT"}, {"cis.txt"}, nullptr, "Cis.TXT", 3},
        {"not a variant", {"cis.txt.bak", "xcis.txt"}, {}, nullptr, "cis.txt", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder own;
        CisFilePath.clear();
        for (const QString& name : c.files)
            own.Write(name, kThreeLines);
        for (const QString& name : c.folders)
            QDir(own.Path()).mkdir(name);
        if (c.stored) {
            QString stored = QString::fromUtf8(c.stored);
            if (stored.startsWith(QLatin1Char('@')))
                stored = GetAppFolder() + stored.mid(1);
            own.Write(QStringLiteral("cisbrowser.INI"),
                      QStringLiteral("[ANSM]\nCIS.TXT=%1\n").arg(stored).toUtf8());
        }
        TForm_CIS window;
        window.DoCreate();
        EXPECT_EQ(CisFilePath, GetAppFolder() + QString::fromUtf8(c.used));
        EXPECT_EQ(window.Base.Count(), c.lines);
        EXPECT_EQ(panel(window, 0), QString::number(c.lines));
        EXPECT_EQ(panel(window, 3), c.lines ? TForm_CIS::BaseDateText(CisFilePath)
                                            : QStringLiteral("Base de données CIS manquante"));
        // The next close stores the path in use, whatever was stored.
        window.INI_SAVE->trigger();
        EXPECT_EQ(ReadIniString(QStringLiteral("ANSM"), QStringLiteral("CIS.TXT"), QString()),
                  CisFilePath);
    }
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST_F(Lifecycle, PanelThreeShowsTheFilesDateInTheShortDateFormat) {
    const QString path = folder.Write(QStringLiteral("CIS_bdpm.txt"), kTwoProducts);
    setLastWrite(path, QDateTime(QDate(2015, 3, 15), QTime(10, 30), Qt::LocalTime));
    writeSettings(QStringLiteral("[ANSM]\nCIS.TXT=%1\n").arg(path));
    create();
    EXPECT_EQ(CisFilePath, path);
    EXPECT_EQ(panel(*form, 0), QStringLiteral("2"));
    EXPECT_EQ(panel(*form, 3),
              QStringLiteral("Base de données CIS du ") +
                  QLocale::system().toString(QDate(2015, 3, 15), QLocale::ShortFormat));
    EXPECT_EQ(form->Base.Line(1).left(8), QStringLiteral("61266250"));
}

TEST_F(Lifecycle, AnEmptyCisFileIsAMissingBase) {
    const QString path = folder.Write(QStringLiteral("cis.txt"), QByteArray());
    create();
    EXPECT_EQ(CisFilePath, path);
    EXPECT_EQ(panel(*form, 0), QStringLiteral("0"));
    EXPECT_EQ(panel(*form, 3), QStringLiteral("Base de données CIS manquante"));
}

TEST_F(Lifecycle, ABadStoredGeometryIsShownAndTheRestOfCreationSkipped) {
    const QString path = folder.Write(QStringLiteral("cis.txt"), kTwoProducts);
    writeSettings(
        QStringLiteral("[cisbrowser]\nForm_CIS=100:50:abc:480\n[ANSM]\nCIS.TXT=%1\n").arg(path));
    create();
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_EQ(dialogs.boxes[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("''abc'' n'est pas une valeur entière valide."));
    // Left and Top were applied before the faulty part.
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(100, 50));
    EXPECT_EQ(CisFilePath, QString());
    EXPECT_EQ(form->Base.Count(), 0);
    EXPECT_EQ(panel(*form, 0), QString());
    EXPECT_EQ(panel(*form, 3), QString());
    EXPECT_TRUE(form->JvDragDrop1->AcceptDrag());

    // The window opens centred all the same; the next close mends the entry.
    showWindow();
    EXPECT_EQ(form->frameGeometry().topLeft(), centredPlace(form->frameGeometry().size()));
    EXPECT_TRUE(form->close());
    const QRect frame = form->frameGeometry();
    EXPECT_EQ(storedGeometry(), QStringLiteral("%1:%2:%3:%4")
                                    .arg(frame.left())
                                    .arg(frame.top())
                                    .arg(frame.width())
                                    .arg(frame.height()));
    EXPECT_EQ(storedCisPath(), QString());
}

TEST_F(Lifecycle, ACisFileThatCannotBeOpenedIsShownAndItsPathKept) {
    const QString path = folder.Write(QStringLiteral("cis.txt"), kTwoProducts);
    openToEveryone(folder.Path());
    QFile::setPermissions(path, {});
    {
        ObeyFileModes asUser;
        if (!asUser.ok())
            GTEST_SKIP() << "cannot act as an ordinary user";
        create();
    }
    ASSERT_EQ(dialogs.boxes.size(), 1);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(
        QStringLiteral("Impossible d'ouvrir le fichier \"%1\".").arg(path)))
        << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(CisFilePath, path);
    EXPECT_EQ(form->Base.Count(), 0);
    EXPECT_EQ(panel(*form, 0), QString());
    EXPECT_EQ(panel(*form, 3), QString());
}

TEST_F(Lifecycle, AStoredSizeIsKeptAndTheWindowCentredAtItsFirstShowing) {
    writeSettings(QStringLiteral("[cisbrowser]\nForm_CIS=100:50:700:480\n"));
    create();
    EXPECT_EQ(form->frameGeometry(), QRect(100, 50, 700, 480));
    showWindow();
    const QPoint centred = centredPlace(QSize(700, 480));
    EXPECT_EQ(form->frameGeometry(), QRect(centred, QSize(700, 480)));
    // The keyboard focus is in the search field.
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);

    // Closed without a move, the centred place is stored.
    EXPECT_TRUE(form->close());
    EXPECT_EQ(storedGeometry(), QStringLiteral("%1:%2:700:480").arg(centred.x()).arg(centred.y()));
}

// Any stored size is the window's outer size, shown and stored back as it
// is: the window's defined size as a start without a frame stores it, and a
// size smaller than the controls need.
TEST_F(Lifecycle, EveryStoredSizeIsShownAndStoredBackAsItIs) {
    const QSize defined = TForm_CIS().size();
    const QSize sizes[] = {defined, QSize(250, 200), QSize(100, 80)};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        ResetApplicationTerminated();
        writeSettings(QStringLiteral("[cisbrowser]\nForm_CIS=100:50:%1:%2\n")
                          .arg(size.width())
                          .arg(size.height()));
        create();
        showWindow();
        const QPoint centred = centredPlace(size);
        EXPECT_EQ(form->frameGeometry(), QRect(centred, size));
        // The window manager is told of no minimum size.
        EXPECT_EQ(form->windowHandle()->minimumSize(), QSize(0, 0));
        EXPECT_TRUE(form->close());
        EXPECT_EQ(storedGeometry(), QStringLiteral("%1:%2:%3:%4")
                                        .arg(centred.x())
                                        .arg(centred.y())
                                        .arg(size.width())
                                        .arg(size.height()));
    }
}

// A stored size that leaves the window no pixel of its own inside its frame
// (the offscreen frame takes 2 pixels on each side) still shows the window,
// one pixel wide or high inside the frame, and stores what it showed; a size
// that leaves a pixel is kept as it is.
TEST_F(Lifecycle, AStoredSizeOfNoPixelStillShowsTheWindow) {
    const struct {
        const char* stored;
        QSize client, outer;
    } cases[] = {
        {"0:0:0:0", QSize(1, 1), QSize(5, 5)},   {"0:0:0:300", QSize(1, 296), QSize(5, 300)},
        {"0:0:-5:-5", QSize(1, 1), QSize(5, 5)}, {"0:0:4:300", QSize(1, 296), QSize(5, 300)},
        {"0:0:5:5", QSize(1, 1), QSize(5, 5)},   {"0:0:300:6", QSize(296, 2), QSize(300, 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetApplicationTerminated();
        writeSettings(QStringLiteral("[cisbrowser]\nForm_CIS=%1\n").arg(QLatin1String(c.stored)));
        create();
        showWindow();
        ASSERT_EQ(form->windowHandle()->frameMargins(), QMargins(2, 2, 2, 2));
        EXPECT_TRUE(form->windowHandle()->isExposed());
        EXPECT_EQ(form->size(), c.client);
        const QPoint centred = centredPlace(c.outer);
        EXPECT_EQ(form->frameGeometry(), QRect(centred, c.outer));
        EXPECT_TRUE(form->close());
        EXPECT_EQ(storedGeometry(), QStringLiteral("%1:%2:%3:%4")
                                        .arg(centred.x())
                                        .arg(centred.y())
                                        .arg(c.outer.width())
                                        .arg(c.outer.height()));
    }
}

TEST_F(Lifecycle, TheFocusGoesToTheSearchFieldWhateverHadItBefore) {
    create();
    form->btn_close->setFocus();
    showWindow();
    EXPECT_EQ(QApplication::focusWidget(), form->Edit1);
}

TEST_F(Lifecycle, EveryCloseWritesBothEntriesGeometryFirst) {
    const QString path = folder.Write(QStringLiteral("cis.txt"), kThreeLines);
    struct Way {
        const char* what;
        std::function<void()> close;
    } ways[] = {
        {"Fermer", [this] { clickClose(); }},
        {"close box", [this] { form->close(); }},
        {"Close", [this] { form->Close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        QFile::remove(folder.IniPath());
        ResetApplicationTerminated();
        create();
        showWindow();
        form->move(form->pos() + QPoint(7, 3));
        const QRect frame = form->frameGeometry();
        way.close();
        EXPECT_TRUE(ApplicationTerminated());
        EXPECT_EQ(storedGeometry(), QStringLiteral("%1:%2:%3:%4")
                                        .arg(frame.left())
                                        .arg(frame.top())
                                        .arg(frame.width())
                                        .arg(frame.height()));
        EXPECT_EQ(storedCisPath(), path);
        const QByteArray ini = folder.IniBytes();
        EXPECT_LT(ini.indexOf("[cisbrowser]"), ini.indexOf("[ANSM]"));
    }
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST_F(Lifecycle, ASettingsFileThatCannotBeWrittenKeepsTheWindowOpen) {
    // A folder where the settings file should be: nothing can be written.
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("cisbrowser.INI")));
    create();
    showWindow();
    const QString message = QStringLiteral("Impossible d'écrire dans ") +
                            QDir::toNativeSeparators(folder.IniPath()) + QLatin1Char('.');
    clickClose();
    form->close();
    // Reached by Esc, the error goes on to the key's handler.
    EXPECT_THROW(form->Close(), EIniFileException);
    EXPECT_EQ(boxTexts(), (QStringList{message, message}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(ApplicationTerminated());
    // "&Quitter" still ends the program.
    form->Quitter1->trigger();
    EXPECT_TRUE(ApplicationTerminated());
}

#ifndef Q_OS_WIN
// A program installed in a folder that its user may not write, its settings
// file opened to him: every close saves the settings, in that same file.
TEST_F(Lifecycle, ASettingsFileTheUserMayWriteIsSavedThoughItsFolderTakesNoNewFile) {
    const QString path = folder.Write(QStringLiteral("cis.txt"), kThreeLines);
    writeSettings(QStringLiteral("; réglages\n[cisbrowser]\nForm_CIS=0:0:700:480\n"));
    setMode(folder.IniPath(), 0666);
    setMode(path, 0644);
    setMode(folder.Path(), 0555);
    const FileIdentity before = fileIdentity(folder.IniPath());
    {
        ObeyFileModes asUser;
        if (!asUser.ok()) {
            setMode(folder.Path(), 0700);
            GTEST_SKIP() << "cannot act as an ordinary user";
        }
        create();
        showWindow();
        clickClose();
    }
    setMode(folder.Path(), 0700);
    EXPECT_EQ(boxTexts(), QStringList());
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_EQ(storedCisPath(), path);
    EXPECT_TRUE(folder.IniBytes().startsWith("; réglages\n[cisbrowser]\nForm_CIS="));
    EXPECT_EQ(fileIdentity(folder.IniPath()), before);
}
#endif

// A program copied under a name holding "]" (as browsers name a second
// download): Esc twice closes the window, its place stored under that name
// and given back at the next start.
TEST_F(Lifecycle, AProgramNamedWithABracketClosesOnEscAndKeepsItsPlace) {
    SetAppPathForTesting(folder.Path() + QStringLiteral("/cisbrowser[1]"));
    const QString ini = folder.Path() + QStringLiteral("/cisbrowser[1].INI");
    const QString path = folder.Write(QStringLiteral("cis.txt"), kTwoProducts);
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        ResetApplicationTerminated();
        create();
        EXPECT_EQ(form->Base.Count(), 2);
        showWindow();
        if (start == 1) {
            EXPECT_EQ(form->frameGeometry().size(), QSize(650, 430));
        }
        form->resize(650 - (form->frameGeometry().width() - form->width()),
                     430 - (form->frameGeometry().height() - form->height()));
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(boxTexts(), QStringList());
        EXPECT_TRUE(ApplicationTerminated());
        EXPECT_TRUE(ReadIniString(QStringLiteral("cisbrowser[1]"), QStringLiteral("Form_CIS"),
                                  QString(), ini)
                        .endsWith(QStringLiteral(":650:430")));
        EXPECT_EQ(ReadIniString(QStringLiteral("ANSM"), QStringLiteral("CIS.TXT"), QString(), ini),
                  path);
        form.reset();
    }
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("[cisbrowser[1]]\nForm_CIS="));
}

// A settings file saved by an editor in UTF-16 or Windows-1252, its base's
// path holding an accent: the base opens at the stored size, and the close
// writes the file in its encoding, mark and line ends as they were.
TEST_F(Lifecycle, ASettingsFileInAnotherEncodingOpensTheBaseAndKeepsItsEncoding) {
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("Données")));
    const QString path = folder.Write(QStringLiteral("Données/cis.txt"), kTwoProducts);
    const struct {
        const char* what;
        QStringEncoder::Encoding encoding; // System: Windows-1252, Latin-1 text
    } cases[] = {
        {"UTF-16 little-endian", QStringEncoder::Utf16LE},
        {"UTF-16 big-endian", QStringEncoder::Utf16BE},
        {"Windows-1252", QStringEncoder::Latin1},
    };
    const auto encoded = [](QStringEncoder::Encoding encoding, const QString& text) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return QByteArray(encoder(text));
    };
    const auto settings = [&](const QString& geometry) {
        return QStringLiteral("; réglages\r\n[cisbrowser]\r\nForm_CIS=%1\r\n\r\n[ANSM]\r\n"
                              "CIS.TXT=%2\r\n")
            .arg(geometry, path);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetApplicationTerminated();
        CisFilePath.clear();
        folder.Write(QStringLiteral("cisbrowser.INI"),
                     encoded(c.encoding, settings(QStringLiteral("100:50:640:420"))));
        create();
        EXPECT_EQ(CisFilePath, path);
        EXPECT_EQ(form->Base.Count(), 2);
        showWindow();
        EXPECT_EQ(form->frameGeometry().size(), QSize(640, 420));
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        QTest::keyClick(form->windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(boxTexts(), QStringList());
        EXPECT_TRUE(ApplicationTerminated());
        const QPoint centred = centredPlace(QSize(640, 420));
        EXPECT_EQ(
            folder.IniBytes(),
            encoded(c.encoding,
                    settings(QStringLiteral("%1:%2:640:420").arg(centred.x()).arg(centred.y()))));
        form.reset();
    }
}

// A person's click on "&Fermer" and Enter on it: the error is shown at the
// handler and goes no further than the click, whatever delivers it.
TEST_F(Lifecycle, FermerClickedWithSettingsThatCannotBeWrittenShowsTheErrorAtTheHandler) {
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("cisbrowser.INI")));
    create();
    showWindow();
    const QString message = QStringLiteral("Impossible d'écrire dans ") +
                            QDir::toNativeSeparators(folder.IniPath()) + QLatin1Char('.');
    QWindow* window = form->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {},
                      form->btn_close->mapTo(form.get(), form->btn_close->rect().center()));
    ASSERT_TRUE(form->btn_close->hasFocus());
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(boxTexts(), (QStringList{message, message, message}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(ApplicationTerminated());
}

TEST_F(Lifecycle, WhenOnlyTheBasePathCannotBeWrittenTheGeometryIsAndTheWindowStays) {
    create();
    showWindow();
    // A path that the settings file cannot hold on one line.
    CisFilePath = folder.Path() + QStringLiteral("/a\nb.txt");
    EXPECT_FALSE(form->close());
    EXPECT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().value(0).startsWith(QStringLiteral("Impossible d'écrire dans ")));
    EXPECT_NE(storedGeometry(), QStringLiteral("<absent>"));
    EXPECT_EQ(storedCisPath(), QStringLiteral("<absent>"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(ApplicationTerminated());
}

TEST_F(Lifecycle, QuitWritesNothing) {
    writeSettings(QStringLiteral("[cisbrowser]\nForm_CIS=100:50:700:480\n[ANSM]\nCIS.TXT=\n"));
    const QByteArray before = folder.IniBytes();
    folder.Write(QStringLiteral("cis.txt"), kThreeLines);
    for (int viaKey = 0; viaKey < 2; ++viaKey) {
        SCOPED_TRACE(viaKey ? "Ctrl+Q" : "Quitter");
        ResetApplicationTerminated();
        create();
        showWindow();
        form->move(form->pos() + QPoint(11, 11));
        if (viaKey)
            QTest::keyClick(form->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
        else
            form->Quitter1->trigger();
        EXPECT_TRUE(ApplicationTerminated());
        // The windows closing as the program ends run no close handler.
        EXPECT_TRUE(form->close());
        EXPECT_EQ(folder.IniBytes(), before);
    }
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}
