#include "dialogs.h"
#include "forms/geometry_printers.h"
#include "qt_printers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Shows the window and waits until it has the keyboard.
void Activate(QWindow* window) {
    window->show();
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}
void Activate(QWidget* window) {
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// What a shown box was, seen while it was up.
struct ShownBox {
    QWidget* parent = nullptr;
    QWindow* transientParent = nullptr;
    QRect geometry;
    QRect frame;      // its outer rectangle once it had the keyboard
    QRect frameLater; // and again a moment later, when it was answered
    TModalResult answer = mrNone;
};

// Shows the box and answers it with the key, once it has the keyboard, as a
// person would, a moment after it came.
ShownBox ShowAndAnswer(const TDialogRequest& request, Qt::Key key) {
    ShownBox shown;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || QApplication::activeWindow() != box)
            return;
        poll.stop();
        shown.parent = box->parentWidget();
        shown.transientParent = box->windowHandle()->transientParent();
        shown.geometry = box->geometry();
        shown.frame = box->frameGeometry();
        QTimer::singleShot(100, box, [&shown, box, key] {
            shown.frameLater = box->frameGeometry();
            QTest::keyClick(QApplication::focusWidget(), key);
        });
    });
    poll.start();
    shown.answer = ShowDialog(request);
    return shown;
}

// Shows an OK/Cancel box and answers it with Enter.
ShownBox ShowAndAnswerWithEnter() {
    TDialogRequest request;
    request.type = TMsgDlgType::mtConfirmation;
    request.caption = QStringLiteral("Confirmer");
    request.text = QStringLiteral("Charger le fichier ?");
    request.buttons = {{QStringLiteral("OK"), mrOk}, {QStringLiteral("Annuler"), mrCancel}};
    return ShowAndAnswer(request, Qt::Key_Return);
}

// The outer rectangle of that size centred on the primary screen: its left
// (top) half the screen's width (height) less its own from the screen's
// left (top), raised to the desktop's left (top) edge if below it.
QRect CentredOnThePrimaryScreen(const QSize& outer) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->geometry();
    const QRect desktop = screen->virtualGeometry();
    return QRect(QPoint(std::max(area.left() + (area.width() - outer.width()) / 2, desktop.left()),
                        std::max(area.top() + (area.height() - outer.height()) / 2, desktop.top())),
                 outer);
}
} // namespace

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstDotWithTheRestInLowerCase) {
    struct Case {
        const char* path;
        bool windows;
        const char* title;
    } cases[] = {
        {"C:\\Outils\\DRUG.LOOKUP.EXE", true, "Drug"},
        {"C:\\Outils\\abc.exe", true, "abc"},
        {"C:\\Outils\\CisBrowser.exe", true, "Cisbrowser"},
        {"/opt/cis/cisbrowser", false, "cisbrowser"},
        {"/opt/CIS.d/CisBrowser", false, "Cisbrowser"},
        {"/opt/cis/a\\B.C", false, "a\\b"},
        {"/opt/cis/ÉTUDE.exe", false, "Étude"},
        {"X", false, "X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplicationTitleFor(QString::fromUtf8(c.path), c.windows),
                  QString::fromUtf8(c.title))
            << c.path;
}

TEST(ErrorBoxText, AppendsAStopAfterACharacterAboveTheStop) {
    struct Case {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Impossible d'écrire dans x.INI", "Impossible d'écrire dans x.INI."},
        {"fin.", "fin."},
        {"fin!", "fin!"},     // '!' is below '.'
        {"(-1)", "(-1)"},     // ')' is below '.'
        {"valide/", "valide/."}, // '/' is above '.'
        {"", ""},
        {"accentué", "accentué."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
}

TEST(ShowDialog, AHookAnswersInsteadOfAPerson) {
    TDialogRequest seen;
    SetDialogHook([&](const TDialogRequest& r) {
        seen = r;
        return mrRetry;
    });
    TDialogRequest request;
    request.type = TMsgDlgType::mtWarning;
    request.caption = QStringLiteral("Avertissement");
    request.text = QStringLiteral("texte");
    request.buttons = {{QStringLiteral("Annuler"), mrCancel}, {QStringLiteral("&Réessayer"), mrRetry}};
    request.defaultIndex = 1;
    EXPECT_EQ(ShowDialog(request), mrRetry);
    SetDialogHook({});
    EXPECT_EQ(seen.caption, QStringLiteral("Avertissement"));
    ASSERT_EQ(seen.buttons.size(), 2);
    EXPECT_EQ(seen.buttons[1].caption, QStringLiteral("&Réessayer"));
    EXPECT_EQ(seen.defaultIndex, 1);
}

TEST(ShowErrorBox, ShowsTheErrorTypeWithTheTitleAndOk) {
    TDialogRequest seen;
    SetDialogHook([&](const TDialogRequest& r) {
        seen = r;
        return mrOk;
    });
    ShowErrorBox(QStringLiteral("Index de liste hors limites (-1)"));
    SetDialogHook({});
    EXPECT_EQ(seen.type, TMsgDlgType::mtError);
    EXPECT_EQ(seen.caption, ApplicationTitle());
    EXPECT_EQ(seen.text, QStringLiteral("Index de liste hors limites (-1)"));
    ASSERT_EQ(seen.buttons.size(), 1);
    EXPECT_EQ(seen.buttons[0].caption, QStringLiteral("OK"));
}

TEST(DialogOwner, TheActiveWindowElseTheMainWindowOnTheScreenElseNone) {
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("main"));
    QWidget other;
    other.setObjectName(QStringLiteral("other"));
    QWidget splash(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint);
    // Another program's window: while it is active, no window of this
    // program is.
    QWindow elsewhere;
    SetApplicationMainForm(&mainWindow);
    const struct {
        const char* what;
        std::function<void()> arrange;
        QWidget* owner;
    } cases[] = {
        {"the main window active", [&] { Activate(&mainWindow); }, &mainWindow},
        {"another window of the program active",
         [&] {
             mainWindow.show();
             Activate(&other);
         },
         &other},
        {"another program active",
         [&] {
             mainWindow.show();
             Activate(&elsewhere);
         },
         &mainWindow},
        {"another program active, the main window minimised",
         [&] {
             mainWindow.showMinimized();
             Activate(&elsewhere);
         },
         nullptr},
        {"another program active, the main window not shown",
         [&] {
             mainWindow.hide();
             Activate(&elsewhere);
         },
         nullptr},
        {"the splash window active, the main window not shown",
         [&] {
             mainWindow.hide();
             Activate(&splash);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_EQ(DialogOwner(), c.owner) << c.what;
    }
    SetApplicationMainForm(nullptr);
}

TEST(ShowDialog, ABoxBelongsToItsOwnerAndStaysCentredOnTheScreen) {
    QWindow elsewhere;
    QWidget owner;
    SetApplicationMainForm(&owner);
    // No owner: another program has the keyboard, the main window is not
    // shown.
    Activate(&elsewhere);
    const ShownBox alone = ShowAndAnswerWithEnter();
    EXPECT_EQ(alone.answer, mrOk);
    EXPECT_EQ(alone.parent, nullptr);
    EXPECT_EQ(alone.transientParent, nullptr);

    // Owned by the active main window, placed in a corner of the screen:
    // the box is the window's transient, in the same place.
    owner.setGeometry(0, 0, 200, 150);
    Activate(&owner);
    const ShownBox owned = ShowAndAnswerWithEnter();
    EXPECT_EQ(owned.answer, mrOk);
    EXPECT_EQ(owned.parent, nullptr);
    EXPECT_EQ(owned.transientParent, owner.windowHandle());
    EXPECT_EQ(owned.geometry, alone.geometry);
    EXPECT_FALSE(owned.geometry.contains(owner.geometry().center()));
    SetApplicationMainForm(nullptr);
}

// A box answered by the person gives the keyboard back to its owner, even
// when another program had it before the box came (a drop from a file
// manager); the owner's focused control has it again. Under X11 the
// window manager is asked (the end-to-end drop shows it under several).
TEST(ShowDialog, AnAnsweredBoxGivesTheKeyboardBackToItsOwner) {
    QWindow elsewhere;
    QWidget owner;
    QLineEdit field(&owner);
    QPushButton button(&owner);
    button.move(0, 40);
    SetApplicationMainForm(&owner);
    const struct {
        const char* what;
        std::function<void()> arrange;
    } cases[] = {
        {"the owner active", [&] { Activate(&owner); }},
        {"another program active, the owner shown",
         [&] {
             owner.show();
             Activate(&elsewhere);
         }},
    };
    for (const auto& c : cases) {
        c.arrange();
        field.setFocus();
        const ShownBox shown = ShowAndAnswerWithEnter();
        EXPECT_EQ(shown.answer, mrOk) << c.what;
        EXPECT_EQ(shown.transientParent, owner.windowHandle()) << c.what;
        EXPECT_TRUE(QTest::qWaitForWindowActive(&owner)) << c.what;
        EXPECT_EQ(QApplication::focusWidget(), &field) << c.what;
    }
    SetApplicationMainForm(nullptr);
}

// Whatever its kind and text, and wherever its owner stands, a box shows
// with its whole frame in the middle of the primary screen at the size it
// keeps, and answers Enter with its default button and Esc with its escape
// button.
TEST(ShowDialog, EveryBoxShowsWithItsFrameCentredOnThePrimaryScreen) {
    TDialogRequest message;
    message.caption = QStringLiteral("Cisbrowser");
    message.text = QStringLiteral("Entrez tout ou partie d'un nom de médicament sans accent");
    message.buttons = {{QStringLiteral("OK"), mrOk}};
    message.escapeResult = mrOk;

    TDialogRequest warning;
    warning.type = TMsgDlgType::mtWarning;
    warning.caption = QStringLiteral("Avertissement");
    warning.text = QStringList{QStringLiteral("BASE MEDICAMENTEUSE MANQUANTE !"), QString(),
                               QStringLiteral("Cliquer sur \"Réessayer\" pour télécharger le fichier CIS"),
                               QString(), QStringLiteral("Une fois téléchargé"),
                               QStringLiteral("Déposer le fichier \"CIS.TXT\" sur le  programme pour l'intégrer"),
                               QStringLiteral("Et relancer la recherche")}
                       .join(QStringLiteral("\r\n"));
    warning.buttons = {{QStringLiteral("Annuler"), mrCancel}, {QStringLiteral("&Réessayer"), mrRetry}};
    warning.defaultIndex = 1;
    warning.escapeResult = mrCancel;

    TDialogRequest error;
    error.type = TMsgDlgType::mtError;
    error.caption = QStringLiteral("Cisbrowser");
    error.text = QStringLiteral("'abc' n'est pas une valeur entière correcte.");
    error.buttons = {{QStringLiteral("OK"), mrOk}};
    error.escapeResult = mrOk;

    QWindow elsewhere;
    QWidget owner;
    SetApplicationMainForm(&owner);
    const struct {
        const char* what;
        const TDialogRequest& request;
        Qt::Key key;
        TModalResult answer;
        std::function<void()> arrange;
    } cases[] = {
        {"a message, no owner", message, Qt::Key_Return, mrOk, [&] { Activate(&elsewhere); }},
        {"a warning, no owner", warning, Qt::Key_Escape, mrCancel, [&] { Activate(&elsewhere); }},
        {"an error, no owner", error, Qt::Key_Return, mrOk, [&] { Activate(&elsewhere); }},
        {"a message, the owner in the top left corner", message, Qt::Key_Return, mrOk,
         [&] {
             owner.setGeometry(0, 0, 200, 150);
             Activate(&owner);
         }},
        {"a warning, the owner in the bottom right corner", warning, Qt::Key_Return, mrRetry,
         [&] {
             const QRect screen = QGuiApplication::primaryScreen()->geometry();
             owner.setGeometry(QRect(QPoint(0, 0), QSize(300, 200))
                                   .translated(screen.bottomRight() - QPoint(300, 200)));
             Activate(&owner);
         }},
        {"an error, the owner in the top left corner", error, Qt::Key_Escape, mrOk,
         [&] {
             owner.setGeometry(0, 0, 200, 150);
             Activate(&owner);
         }},
    };
    for (const auto& c : cases) {
        c.arrange();
        const ShownBox shown = ShowAndAnswer(c.request, c.key);
        EXPECT_EQ(shown.answer, c.answer) << c.what;
        EXPECT_EQ(shown.frame, CentredOnThePrimaryScreen(shown.frame.size())) << c.what;
        EXPECT_EQ(shown.frameLater, shown.frame) << c.what;
    }
    SetApplicationMainForm(nullptr);
}
