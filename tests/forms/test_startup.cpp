// Start-up: the splash window, the style, the main window, in that order.
#include "dialogs.h"
#include "frm_SplashScreen.h"
#include "geometry_printers.h"
#include "qt_printers.h"
#include "resources.h"
#include "spy_form.h"
#include "startup.h"
#include "stylemanager.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {
// What a moment of start-up saw.
struct Moment {
    bool splashShown = false;
    bool mainWindowExists = false;
    QString style;
};

// The splash counts as shown only when SplashScreen is set and visible; the main window exists
// when any top-level widget is a TForm_CIS.
Moment now() {
    Moment m;
    m.splashShown = SplashScreen && SplashScreen->isVisible();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TForm_CIS*>(w))
            m.mainWindowExists = true;
    m.style = TStyleManager::ActiveStyleName();
    return m;
}

class StartUpTest : public ::testing::Test {
protected:
    // Palette and style are saved so TearDown can undo what start-up applies to the whole
    // application.
    void SetUp() override {
        savedPalette = QApplication::palette();
        savedStyle = QApplication::style()->name();
        // Every box is recorded with the moment it appeared and answered with its first button's
        // result, or mrOk when it has no buttons.
        SetDialogHook([this](const TDialogRequest& r) {
            boxes << r;
            atBox << now();
            return r.buttons.isEmpty() ? mrOk : r.buttons[0].result;
        });
    }
    // Restores the style folder, sheet, style and palette, and deletes the main window, so the
    // next test starts with none.
    void TearDown() override {
        SetDialogHook({});
        TStyleManager::SetStyleFolder(QStringLiteral(":/styles"));
        qApp->setStyleSheet(QString());
        QApplication::setStyle(QStyleFactory::create(savedStyle));
        QApplication::setPalette(savedPalette);
        delete Form_CIS;
    }
    // Start-up with a main window that records its creation handler.
    SpyForm* startUp(std::function<void()> inCreation = {}) {
        SpyForm* spy = nullptr;
        StartUp([&] {
            atCreation = now();
            spy = new SpyForm;
            // The creation handler records its own moment first, then runs the test's action,
            // which may throw.
            spy->onCreate = [this, inCreation] {
                inCreationHandler = now();
                if (inCreation)
                    inCreation();
            };
            return spy;
        });
        // Stays null if StartUp never called the factory.
        return spy;
    }
    QPalette savedPalette;
    QString savedStyle;
    QList<TDialogRequest> boxes;
    QList<Moment> atBox;
    Moment atCreation, inCreationHandler;
};
} // namespace

TEST_F(StartUpTest, SplashThenStyleThenMainWindowThenTheSplashGoes) {
    InitFormResources();
    SpyForm* form = startUp();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Form_CIS, form);
    // The splash was up, styled windows to come, before the main window.
    EXPECT_TRUE(atCreation.splashShown);
    EXPECT_FALSE(atCreation.mainWindowExists);
    // The style is already active when the main window is about to be built.
    EXPECT_EQ(atCreation.style, QStringLiteral("Amethyst Kamri"));
    // The creation handler ran once, with the splash still up.
    EXPECT_EQ(form->calls, QStringList{QStringLiteral("FormCreate")});
    EXPECT_TRUE(inCreationHandler.splashShown);
    // Then the splash went, and the main window waits for the loop.
    EXPECT_EQ(SplashScreen, nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
}

TEST_F(StartUpTest, AMissingStyleIsReportedOverTheSplashAndStartUpGoesOn) {
    QTemporaryDir noStyles;
    // An empty folder, so the style lookup fails and the error box appears.
    TStyleManager::SetStyleFolder(noStyles.path());
    SpyForm* form = startUp();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Erreur"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Style 'Amethyst Kamri' non trouvé"));
    ASSERT_EQ(boxes[0].buttons.size(), 1);
    EXPECT_EQ(boxes[0].buttons[0].caption, QStringLiteral("&Fermer"));
    EXPECT_TRUE(atBox[0].splashShown);
    EXPECT_FALSE(atBox[0].mainWindowExists);
    // The splash window takes no input and is soon gone: the box is no
    // window's.
    EXPECT_EQ(boxes[0].owner, nullptr);
    // The main window comes all the same, in the system's look.
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->calls, QStringList{QStringLiteral("FormCreate")});
    // No style sheet is applied when the style is missing.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    EXPECT_EQ(SplashScreen, nullptr);
}

TEST_F(StartUpTest, AnErrorInTheCreationHandlerIsShownOverTheSplashAndStartUpGoesOn) {
    SpyForm* form = startUp(
        [] { throw EConvertError(QStringLiteral("''abc'' n'est pas une valeur entière valide")); });
    ASSERT_EQ(boxes.size(), 1);
    // The box shows the exception's message with a final period added and the program's title as
    // caption.
    EXPECT_EQ(boxes[0].text, QStringLiteral("''abc'' n'est pas une valeur entière valide."));
    EXPECT_EQ(boxes[0].caption, ApplicationTitle());
    EXPECT_TRUE(atBox[0].splashShown);
    EXPECT_TRUE(atBox[0].mainWindowExists);
    // The main window is not on the screen yet: the box is no window's.
    EXPECT_EQ(boxes[0].owner, nullptr);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(Form_CIS, form);
    EXPECT_EQ(SplashScreen, nullptr);
}

TEST_F(StartUpTest, AnyOtherStartUpErrorLeavesStartUp) {
    // An exception from the factory itself is not caught and leaves StartUp.
    EXPECT_THROW(
        StartUp([]() -> TForm_CIS* { throw EFOpenError(QStringLiteral("définition illisible")); }),
        EFOpenError);
    // The splash is not hidden first: the program ends with the fatal box.
    ASSERT_NE(SplashScreen, nullptr);
    EXPECT_TRUE(SplashScreen->isVisible());
    // The test deletes the splash that start-up left up and clears the global, so later tests see
    // none.
    delete SplashScreen;
    SplashScreen = nullptr;
}

TEST(SplashScreenWindow, BorderlessWhiteCentredWithTheLogoOverTheLine) {
    TSplashScreen splash;
    EXPECT_EQ(splash.objectName(), QStringLiteral("SplashScreen"));
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Patientez"));
    EXPECT_TRUE(splash.isVisible()); // shows itself as its creation ends
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(splash.size(), QSize(239, 105));
    EXPECT_EQ(splash.Image1->geometry(), QRect(3, 3, 233, 80));
    ASSERT_FALSE(splash.Image1->pixmap().isNull());
    EXPECT_EQ(splash.Image1->pixmap().size(), QSize(233, 80));
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("Chargement de la base de données ..."));
    EXPECT_EQ(splash.Label1->alignment(), Qt::AlignCenter);
    EXPECT_EQ(splash.Label1->geometry(), QRect(3, 89, 233, 13));
    EXPECT_EQ(splash.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(splash.font().pointSize(), 8);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the primary screen: on 1920 by 1080, the top-left is (840, 487) from (1920 - 239)
    // / 2 and (1080 - 105) / 2.
    EXPECT_EQ(splash.frameGeometry().topLeft(), QPoint(screen.left() + (screen.width() - 239) / 2,
                                                       screen.top() + (screen.height() - 105) / 2));
    splash.PaintNow();
}

TEST(ProgramResources, TheIconHasItsFourSizesAndTheStyleIsCarried) {
    const QIcon icon = ProgramIcon();
    QList<QSize> sizes = icon.availableSizes();
    for (int s : {16, 24, 32, 48})
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    // The lookup ignores case: "AMETHYST KAMRI" finds the style named "Amethyst Kamri".
    const auto style = TStyleManager::FindStyle(QStringLiteral("AMETHYST KAMRI"));
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->name, QStringLiteral("Amethyst Kamri"));
    EXPECT_FALSE(style->styleSheet.isEmpty());
    EXPECT_EQ(style->palette.color(QPalette::Highlight), QColor(0x8e, 0x5c, 0xc4));
}
