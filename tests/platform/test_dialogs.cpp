#include "dialogs.h"
#include "qt_printers.h"

#include <gtest/gtest.h>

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
