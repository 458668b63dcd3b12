/*
 * Tests TGauge: the static percent computation, with its truncation and its equal-bounds case;
 * setProgress keeping the progress within the bounds; and a half-filled gauge painting blue on its
 * left and white on its right.
 */
#include "gauge.h"

#include <QImage>
#include <gtest/gtest.h>

// The last case has progress at the int maximum, so the result must come out as 100 even though
// progress times 100 would not fit in an int.
TEST(Gauge, PercentDoneIsTheWholePartAndZeroWhenTheBoundsAreEqual) {
    struct Case {
        int min, max, progress, percent;
    } cases[] = {
        {0, 100, 0, 0},
        {0, 100, 50, 50},
        {0, 100, 100, 100},
        {0, 2, 1, 50},
        {0, 3, 1, 33},
        {0, 3, 2, 66},
        {0, 0, 0, 0},
        {5, 5, 5, 0},
        {10, 20, 15, 50},
        {0, 29999, 29998, 99},
        {0, 2147483647, 2147483647, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TGauge::PercentDone(c.min, c.max, c.progress), c.percent)
            << c.min << ".." << c.max << " at " << c.progress;
}

TEST(Gauge, TheProgressStaysWithinTheBounds) {
    TGauge gauge;
    gauge.setMinValue(0);
    gauge.setMaxValue(10);
    gauge.setProgress(25);
    // 25 is above the maximum of 10, so the progress is held at 10 and the percent reads 100.
    EXPECT_EQ(gauge.Progress(), 10);
    EXPECT_EQ(gauge.PercentDone(), 100);
    gauge.setProgress(-3);
    EXPECT_EQ(gauge.Progress(), 0);
    // Min and max are now both 0, and equal bounds give 0 percent.
    gauge.setMaxValue(0);
    EXPECT_EQ(gauge.PercentDone(), 0);
}

TEST(Gauge, DrawsABlueBarOverWhite) {
    TGauge gauge;
    gauge.resize(200, 16);
    gauge.setMinValue(0);
    gauge.setMaxValue(100);
    gauge.setProgress(50);
    EXPECT_EQ(gauge.ForeColor(), QColor(Qt::blue));
    const QImage image = gauge.grab().toImage();
    // x = 5 lies in the filled left half of the 200-pixel bar, and x = 194 lies past the middle,
    // where the white background shows.
    EXPECT_EQ(image.pixelColor(5, 3), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(194, 3), QColor(Qt::white));
}
