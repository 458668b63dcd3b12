#include "application.h"
#include "dialogs.h"
#include "qt_printers.h"
#include "sysutils.h"

#include <QCloseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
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
} // namespace

TEST(RunShowingErrors, ShowsAnErrorThatLeavesAHandlerInTheErrorBox) {
    Boxes boxes;
    EXPECT_FALSE(RunShowingErrors([]() -> bool {
        throw EConvertError(QStringLiteral("''x'' n'est pas une valeur entière valide"));
    }));
    EXPECT_FALSE(RunShowingErrors([]() -> bool { throw std::runtime_error("disque plein"); }));
    EXPECT_TRUE(RunShowingErrors([] { return true; }));
    ASSERT_EQ(boxes.seen.size(), 2);
    EXPECT_EQ(boxes.seen[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(boxes.seen[0].caption, ApplicationTitle());
    EXPECT_EQ(boxes.seen[0].text, QStringLiteral("''x'' n'est pas une valeur entière valide."));
    EXPECT_EQ(boxes.seen[1].text, QStringLiteral("disque plein."));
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
}
