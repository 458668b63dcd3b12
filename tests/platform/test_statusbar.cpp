/*
 * Checks that the status bar lays out four panels, the first three at fixed widths with
 * alternating bevels, keeps the last panel and the size grip flush with its right edge as it
 * widens, and holds one text per panel, with an error for an index past the last.
 */
#include "qt_printers.h"
#include "statusbar.h"
#include "sysutils.h"

#include <QLabel>
#include <QSizeGrip>
#include <gtest/gtest.h>

TEST(StatusBar, FourPanelsWithTheirWidthsAndBevelsTheLastReachingTheEnd) {
    QWidget window;
    auto* bar = new TStatusBar(&window);
    bar->setGeometry(0, 0, 686, 19);
    window.resize(686, 19);
    window.show();
    ASSERT_EQ(bar->PanelCount(), 4);
    // Only three widths are listed because the fourth panel has none of its own: the right-edge
    // checks below show it reaching the end of the bar.
    const int widths[] = {50, 50, 200};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar->Panel(i)->width(), widths[i]) << i;
    EXPECT_EQ(bar->PanelBevel(0), TStatusBar::pbLowered);
    EXPECT_EQ(bar->PanelBevel(1), TStatusBar::pbRaised);
    EXPECT_EQ(bar->PanelBevel(2), TStatusBar::pbLowered);
    EXPECT_EQ(bar->PanelBevel(3), TStatusBar::pbRaised);
    EXPECT_EQ(bar->Panel(0)->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(bar->Panel(1)->frameShadow(), QFrame::Raised);
    EXPECT_EQ(bar->Panel(3)->geometry().right(), bar->width() - 1);
    EXPECT_GT(bar->Panel(3)->x(), bar->Panel(2)->geometry().right());

    // Widening by 214 pixels leaves the third panel at 200, so all of the extra width goes to the
    // panel after it.
    bar->resize(900, 19);
    EXPECT_EQ(bar->Panel(2)->width(), 200);
    EXPECT_EQ(bar->Panel(3)->geometry().right(), 899);

    ASSERT_NE(bar->Grip(), nullptr);
    EXPECT_TRUE(bar->Grip()->isVisible());
    EXPECT_EQ(bar->Grip()->geometry().right(), 899);
}

TEST(StatusBar, PanelsHoldTheirTexts) {
    TStatusBar bar;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(bar.PanelText(i).isEmpty());
    bar.SetPanelText(3, QStringLiteral("Base de données CIS manquante"));
    EXPECT_EQ(bar.PanelText(3), QStringLiteral("Base de données CIS manquante"));
    EXPECT_THROW(bar.SetPanelText(4, QStringLiteral("x")), EListError);
}
