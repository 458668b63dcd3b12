/*
 * Checks how errors raised in handlers reach the user. A guarded connection shows the error in a
 * box and stops it there, while RunShowingErrors turns an error into a box and false.
 * ExecuteAction lets errors through to its caller, ShowFatalError names the error's class, and
 * TSessionEndGuard turns the desktop's quit into the terminated flag. Boxes replaces the dialog
 * hook for its lifetime, recording each request and answering OK, so no box waits for a person.
 * The terminated flag outlives a test, so the session test resets it before and after.
 */
#include "application.h"
#include "dialogs.h"
#include "qt_printers.h"
#include "sysutils.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Each request is kept in the order it was shown; the hook is cleared when the Boxes goes out of
// scope.
struct Boxes {
    QList<TDialogRequest> seen;
    Boxes() {
        SetDialogHook([this](const TDialogRequest& r) {
            seen.append(r);
            return mrOk;
        });
    }
    ~Boxes() { SetDialogHook({}); }
};
// A window's handlers, bound by name as a window's definition binds them.
class Handlers : public QObject {
    Q_OBJECT
public:
    // Lets the test see that the handler ran even though its error was stopped.
    int ran = 0;
public slots:
    void failing() {
        ++ran;
        throw EConvertError(QStringLiteral("''x'' n'est pas une valeur entière valide"));
    }
};
} // namespace

TEST(GuardHandlerConnections, AHandlersErrorIsShownAtTheHandlerAndGoesNoFurther) {
    Boxes boxes;
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("&Fermer"), &window);
    Handlers handlers;
    QAction entry;
    QObject::connect(button, SIGNAL(clicked()), &handlers, SLOT(failing()));
    QObject::connect(&entry, SIGNAL(triggered()), &handlers, SLOT(failing()));
    // Each sender gets one guarded connection. A second call on the same connection, or a slot
    // name with no connection, guards none.
    EXPECT_EQ(GuardHandlerConnections(button, &handlers, "failing"), 1);
    EXPECT_EQ(GuardHandlerConnections(&entry, &handlers, "failing"), 1);
    EXPECT_EQ(GuardHandlerConnections(&entry, &handlers, "failing"), 0); // done already
    EXPECT_EQ(GuardHandlerConnections(&entry, &handlers, "missing"), 0);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // A click, and a menu entry chosen: neither lets the error through.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      button->mapTo(&window, button->rect().center()));
    entry.trigger();
    EXPECT_EQ(handlers.ran, 2);
    ASSERT_EQ(boxes.seen.size(), 2);
    // A stop is added because the message ends in a letter.
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("''x'' n'est pas une valeur entière valide."));
    EXPECT_EQ(boxes.seen[0].type, TMsgDlgType::mtError);
    // Called by code, the handler still raises its error to its caller.
    EXPECT_THROW(handlers.failing(), EConvertError);
}

TEST(RunShowingErrors, ShowsAnErrorThatLeavesAHandlerInTheErrorBox) {
    Boxes boxes;
    // Declared to return bool so it fits RunShowingErrors; it only throws.
    EXPECT_FALSE(RunShowingErrors([]() -> bool {
        throw EConvertError(QStringLiteral("''x'' n'est pas une valeur entière valide"));
    }));
    // A std::runtime_error is caught too, and its text is shown with a stop added.
    EXPECT_FALSE(RunShowingErrors([]() -> bool { throw std::runtime_error("disque plein"); }));
    EXPECT_TRUE(RunShowingErrors([] { return true; }));
    ASSERT_EQ(boxes.seen.size(), 2);
    EXPECT_EQ(boxes.seen[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(boxes.seen[0].caption, ApplicationTitle());
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("''x'' n'est pas une valeur entière valide."));
    EXPECT_EQ(boxes.seen[1].text, QStringLiteral("disque plein."));
}

TEST(ExecuteAction, RunsTheHandlersOfAnEnabledActionAndLetsTheirErrorThrough) {
    QAction action;
    QStringList ran;
    QObject::connect(&action, &QAction::triggered, [&] { ran << QStringLiteral("first"); });
    QObject::connect(&action, &QAction::triggered, [&] { ran << QStringLiteral("second"); });
    // When the action is enabled, every handler runs in connection order and the result is true.
    // When it is disabled, none runs and the result is false.
    EXPECT_TRUE(ExecuteAction(&action));
    EXPECT_EQ(ran, QStringList({"first", "second"}));

    action.setEnabled(false);
    EXPECT_FALSE(ExecuteAction(&action));
    EXPECT_EQ(ran.size(), 2);

    // An error stops the handlers that come after it and reaches the caller.
    QAction failing;
    QObject::connect(&failing, &QAction::triggered,
                     [] { throw EConvertError(QStringLiteral("''x'' n'est pas une valeur entière valide")); });
    QObject::connect(&failing, &QAction::triggered, [&] { ran << QStringLiteral("after"); });
    // The throw keeps "after" from running, so ran still holds two entries.
    EXPECT_THROW(ExecuteAction(&failing), EConvertError);
    EXPECT_EQ(ran.size(), 2);
}

TEST(FatalError, NamesTheClassTheModuleAndTheMessage) {
    Boxes boxes;
    ShowFatalError(EFOpenError(QStringLiteral("Impossible d'ouvrir le fichier \"x.dfm\"")));
    ASSERT_EQ(boxes.seen.size(), 1);
    EXPECT_EQ(boxes.seen[0].caption, QStringLiteral("Erreur d'application"));
    EXPECT_EQ(boxes.seen[0].type, TMsgDlgType::mtError);
    const QString text = boxes.seen[0].text;
    EXPECT_TRUE(text.contains(QStringLiteral("EFOpenError"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("test_platform"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("Impossible d'ouvrir le fichier \"x.dfm\"")));
    EXPECT_TRUE(FatalErrorText(std::runtime_error("x")).contains(QStringLiteral("runtime_error")));
}

namespace {
class CountingWindow : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override {
        ++closes;
        event->accept();
    }
};
} // namespace

// The guard, as an application-wide filter, catches the synchronously sent Quit. No window gets a
// close event, the window stays shown, and both flags are set; SessionEnding stays true after the
// guard is deleted.
TEST(SessionEnd, TheDesktopsEndRequestClosesNoWindowAndEndsTheLoop) {
    ResetApplicationTerminated();
    CountingWindow window;
    window.show();
    auto* guard = new TSessionEndGuard(qApp);
    qApp->installEventFilter(guard);
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(qApp, &quit);
    delete guard;
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(ApplicationTerminated());
    EXPECT_TRUE(TSessionEndGuard::SessionEnding());
    ResetApplicationTerminated();
    // The end asked for with no event loop running stays asked for: every
    // later loop (a box's) would end at once. The application's own loop,
    // run and ended, takes it back for the tests after this one.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

#include "test_application.moc"
