/*
 * Tests TJvLED: by default it is lit, 17 pixels square, lime when on and red when off; setStatus
 * repaints it at once; and Status is a declared Qt property that setProperty can set.
 */
#include "jvled.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {
QColor centreColour(TJvLED& led) {
    const QImage image = led.grab().toImage();
    // Samples the pixel at the middle of the rendered widget, where the lit or unlit colour is
    // checked.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}
bool closeTo(const QColor& a, const QColor& b) {
    // Each channel may differ by less than 60, so shading of the drawn colour still passes.
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 &&
           std::abs(a.blue() - b.blue()) < 60;
}
} // namespace

TEST(JvLED, IsALitLimeDiscOfSeventeenPixelsAtStart) {
    TJvLED led;
    EXPECT_TRUE(led.Status());
    EXPECT_EQ(led.size(), QSize(17, 17));
    EXPECT_EQ(led.ColorOn(), QColor(0, 255, 0));
    EXPECT_EQ(led.ColorOff(), QColor(255, 0, 0));
    EXPECT_TRUE(closeTo(centreColour(led), QColor(0, 255, 0)))
        << centreColour(led).name().toStdString();
}

TEST(JvLED, StatusSwitchesTheColourAtOnce) {
    TJvLED led;
    led.show();
    led.setStatus(false);
    EXPECT_FALSE(led.Status());
    EXPECT_EQ(led.CurrentColor(), QColor(255, 0, 0));
    EXPECT_TRUE(closeTo(centreColour(led), QColor(255, 0, 0)))
        << centreColour(led).name().toStdString();
    led.setStatus(true);
    EXPECT_TRUE(led.Status());
    EXPECT_TRUE(closeTo(centreColour(led), QColor(0, 255, 0)));
}

TEST(JvLED, StatusIsAPropertyForTheWindowDefinition) {
    TJvLED led;
    // setProperty returns true only for a declared property; an undeclared name would become a
    // dynamic property and return false.
    ASSERT_TRUE(led.setProperty("Status", false)); // a declared property
    EXPECT_FALSE(led.Status());
    EXPECT_FALSE(led.property("Status").toBool());
}
