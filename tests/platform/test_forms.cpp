// Where a window goes at its first showing, from the frame margins that the
// window system reports at that moment.
#include "forms.h"
#include "forms/geometry_printers.h"

#include <QApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {
const QRect kScreen(0, 0, 1280, 1024);
} // namespace

TEST(CentredPlacement, TakesTheFrameIntoAccountOnlyOnceTheWindowManagerHasSettledIt) {
    // The frames a window may report while it comes onto the screen.
    const std::optional<QMargins> none;       // the window is not on the screen yet
    const QMargins passing(0, 0, -699, -479); // the 1 x 1 frame around a 700 x 480 window
    const QMargins zero(0, 0, 0, 0);
    const QMargins real(1, 24, 1, 1);
    const QMargins huge(0, 0, 700, 0); // half the screen: no window manager's frame

    struct Case {
        const char* what;
        std::optional<QSize> outer; // asked for; none: the window's own size stands
        QSize client;               // the window's own size now
        std::optional<QMargins> reported;
        QRect frame, placedClient;
        bool framed;
    } cases[] = {
        // An outer size asked for: the frame is centred at that size.
        {"700x480, not on the screen yet", QSize(700, 480), QSize(686, 460), none,
         QRect(290, 272, 700, 480), QRect(290, 272, 700, 480), false},
        {"700x480, passing 1 x 1 frame", QSize(700, 480), QSize(700, 480), passing,
         QRect(290, 272, 700, 480), QRect(290, 272, 700, 480), false},
        {"700x480, no frame", QSize(700, 480), QSize(700, 480), zero, QRect(290, 272, 700, 480),
         QRect(290, 272, 700, 480), false},
        {"700x480, framed", QSize(700, 480), QSize(700, 480), real, QRect(290, 272, 700, 480),
         QRect(291, 296, 698, 455), true},
        {"700x480, a frame too big to be one", QSize(700, 480), QSize(700, 480), huge,
         QRect(290, 272, 700, 480), QRect(290, 272, 700, 480), false},
        // The window's defined size is asked for like any other.
        {"686x460, framed", QSize(686, 460), QSize(686, 460), real, QRect(297, 282, 686, 460),
         QRect(298, 306, 684, 435), true},
        {"250x200, framed", QSize(250, 200), QSize(686, 460), real, QRect(515, 412, 250, 200),
         QRect(516, 436, 248, 175), true},
        // Nothing asked for: the window keeps its own size, and the frame
        // comes around it.
        {"own size, not on the screen yet", std::nullopt, QSize(686, 460), none,
         QRect(297, 282, 686, 460), QRect(297, 282, 686, 460), false},
        {"own size, passing 1 x 1 frame", std::nullopt, QSize(686, 460), passing,
         QRect(297, 282, 686, 460), QRect(297, 282, 686, 460), false},
        {"own size, framed", std::nullopt, QSize(686, 460), real, QRect(296, 269, 688, 485),
         QRect(297, 293, 686, 460), true},
        // Larger than the screen: raised to the desktop's left and top edges.
        {"1401x1100, framed", QSize(1401, 1100), QSize(700, 480), real, QRect(0, 0, 1401, 1100),
         QRect(1, 24, 1399, 1075), true},
        // Smaller than its own frame: one pixel is left inside, so that the
        // window shows.
        {"1x1, framed", QSize(1, 1), QSize(700, 480), real, QRect(638, 499, 3, 26),
         QRect(639, 523, 1, 1), true},
    };
    for (const Case& c : cases) {
        const TWindowPlacement placement =
            CentredPlacement(c.outer, c.client, c.reported, kScreen, kScreen);
        EXPECT_EQ(placement.frame, c.frame) << c.what;
        EXPECT_EQ(placement.client, c.placedClient) << c.what;
        EXPECT_EQ(placement.framed, c.framed) << c.what;
    }
}

TEST(CentredPlacement, CentresOnTheGivenScreenAndStopsAtTheDesktopsEdges) {
    const QMargins real(1, 24, 1, 1);
    // A primary screen right of another one: centred on the primary screen;
    // a window wider than it may reach onto the other one.
    const QRect primary(1280, 0, 1280, 1024);
    const QRect desktop(0, 0, 2560, 1024);
    EXPECT_EQ(CentredPlacement(QSize(700, 480), {}, real, primary, desktop).frame,
              QRect(1570, 272, 700, 480));
    EXPECT_EQ(CentredPlacement(QSize(1500, 480), {}, real, primary, desktop).frame,
              QRect(1170, 272, 1500, 480));
    // Alone, the same window stops at the screen's left edge; the quotient
    // is truncated towards zero before that.
    EXPECT_EQ(CentredPlacement(QSize(1500, 1025), {}, real, primary, primary).frame,
              QRect(1280, 0, 1500, 1025));
    EXPECT_EQ(CentredPlacement(QSize(1281, 1025), {}, real, kScreen, QRect(-1280, -10, 2560, 1034))
                  .frame.topLeft(),
              QPoint(0, 0));
}

TEST(SettledFrameMargins, AreNoneNegativeAndSmallBesideTheScreen) {
    const QSize screen(1280, 1024);
    struct Case {
        QMargins reported;
        bool settled;
    } cases[] = {
        {QMargins(0, 0, 0, 0), true},
        {QMargins(1, 24, 1, 1), true},
        {QMargins(1, 20, 1, 5), true},
        {QMargins(4, 30, 4, 4), true},
        {QMargins(0, 0, -699, -479), false},
        {QMargins(-1, 24, 1, 1), false},
        {QMargins(1, -1, 1, 1), false},
        {QMargins(160, 0, 160, 0), true}, // a quarter of the width: the most
        {QMargins(160, 0, 161, 0), false},
        {QMargins(0, 256, 0, 0), true},
        {QMargins(0, 256, 0, 1), false},
    };
    for (const Case& c : cases) {
        const std::optional<QMargins> settled = SettledFrameMargins(c.reported, screen);
        EXPECT_EQ(settled.has_value(), c.settled)
            << c.reported.left() << "/" << c.reported.top() << "/" << c.reported.right() << "/"
            << c.reported.bottom();
        if (settled) {
            EXPECT_EQ(*settled, c.reported);
        }
    }
}

TEST(CentredPlacement, KeepsOnePixelInsideTheFrameWhateverTheSizeAskedFor) {
    const QMargins openbox(1, 20, 1, 5);
    const QMargins icewm(5, 24, 5, 5);
    const QMargins none(0, 0, 0, 0);
    struct Case {
        QSize outer;
        QMargins frame;
        QSize client; // the window's own size, placed
    } cases[] = {
        // Sizes whose frame leaves no pixel inside: one pixel stays.
        {QSize(300, 25), openbox, QSize(298, 1)},
        {QSize(2, 200), openbox, QSize(1, 175)},
        {QSize(1, 1), openbox, QSize(1, 1)},
        {QSize(0, 0), openbox, QSize(1, 1)},
        {QSize(-5, -5), openbox, QSize(1, 1)},
        {QSize(302, 26), icewm, QSize(292, 1)},
        {QSize(0, 0), none, QSize(1, 1)},
        {QSize(0, 300), none, QSize(1, 300)},
        // Sizes that leave a pixel or more inside are kept as asked.
        {QSize(3, 26), openbox, QSize(1, 1)},
        {QSize(302, 26), openbox, QSize(300, 1)},
        {QSize(1, 1), none, QSize(1, 1)},
        {QSize(700, 480), icewm, QSize(690, 451)},
    };
    for (const Case& c : cases) {
        const TWindowPlacement placement =
            CentredPlacement(c.outer, QSize(686, 460), c.frame, kScreen, kScreen);
        EXPECT_EQ(placement.client.size(), c.client)
            << c.outer.width() << "x" << c.outer.height() << " in " << c.frame.left() << "/"
            << c.frame.top() << "/" << c.frame.right() << "/" << c.frame.bottom();
        EXPECT_EQ(placement.frame, placement.client.marginsAdded(c.frame));
    }
}

TEST(LogicalFrameMargins, DivideTheScreensFrameByTheRatioPairByPair) {
    const QMargins openbox(1, 20, 1, 5); // left, top, right, bottom
    struct Case {
        QMargins extents;
        qreal ratio;
        QMargins margins;
    } cases[] = {
        {openbox, 1, openbox},
        {openbox, 1.5, QMargins(1, 13, 0, 4)},  // 2 / 1.5 -> 1; 25 / 1.5 -> 17
        {openbox, 1.75, QMargins(1, 11, 0, 3)}, // 25 / 1.75 -> 14
        {openbox, 2, QMargins(1, 10, 0, 3)},    // 25 / 2 -> 13
        {QMargins(5, 24, 5, 5), 2, QMargins(3, 12, 2, 3)},
        {QMargins(4, 30, 4, 4), 3, QMargins(1, 10, 2, 1)},
        {QMargins(0, 0, 0, 0), 1.75, QMargins(0, 0, 0, 0)},
        // No frame stays no frame, whatever the ratio.
        {QMargins(0, 0, -1, 0), 2, QMargins(0, 0, -1, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogicalFrameMargins(c.extents, c.ratio), c.margins) << c.ratio;
}

namespace {

// One start on a screen scaled by `ratio` (1280 x 1024 screen pixels) with
// the outer size `stored`, under a window manager whose frame is `extents`
// screen pixels and that keeps to Qt's size steps; returns the outer size
// the window then reports, which the next close stores. Qt gives the window
// manager its sizes and the size steps in screen pixels, rounded; the
// window manager takes a size between two steps down to the step below.
QSize StartAndClose(const QSize& stored, const QMargins& extents, qreal ratio, bool baseChosen) {
    const QMargins margins = LogicalFrameMargins(extents, ratio);
    const QRect screen(0, 0, qRound(1280 / ratio), qRound(1024 / ratio));
    const QSize client =
        CentredPlacement(stored, QSize(686, 460), margins, screen, screen).client.size();
    const QSize base = baseChosen ? ScaledSizeBase(client, ratio) : QSize(-1, -1);
    const QSize step = QSize(1, 1) * ratio;
    const auto shown = [&](int asked, int base, int step) {
        if (ratio == 1)
            return asked;
        const int from = qRound(base * ratio);
        return from + int(std::floor(qreal(asked - from) / step)) * step;
    };
    const QSize asked = client * ratio;
    const QSize onScreen(shown(asked.width(), base.width(), step.width()),
                         shown(asked.height(), base.height(), step.height()));
    return (QSizeF(onScreen) / ratio).toSize().grownBy(margins);
}

} // namespace

TEST(ScaledSizeBase, KeepsTheStoredSizeExactOnScaledScreens) {
    const QMargins frames[] = {QMargins(1, 20, 1, 5), QMargins(5, 24, 5, 5), QMargins()};
    const qreal ratios[] = {1, 1.25, 1.5, 1.75, 2, 2.5, 3};
    for (const QMargins& extents : frames) {
        for (const qreal ratio : ratios) {
            int changed = 0;
            for (int width = 30; width <= 400; ++width) {
                const QSize stored(width, width + 7);
                const QSize next = StartAndClose(stored, extents, ratio, true);
                EXPECT_EQ(next, stored)
                    << "ratio " << ratio << ", frame " << extents.left() << "/" << extents.top();
                if (StartAndClose(stored, extents, ratio, false) != stored)
                    ++changed;
                if (next != stored)
                    break;
            }
            // Without the base, the window manager's steps lose sizes.
            if (QSize(1, 1) * ratio != QSize(1, 1) && ratio != 2 && ratio != 3) {
                EXPECT_GT(changed, 0) << ratio;
            }
        }
    }
}

TEST(ScaledSizeBase, IsNoneWithoutStepsAndMeetsTheSizeOnTheScreenOtherwise) {
    EXPECT_FALSE(ScaledSizeBase(QSize(699, 466), 1).isValid());
    EXPECT_FALSE(ScaledSizeBase(QSize(699, 466), 1.25).isValid());
    for (const qreal ratio : {1.5, 1.75, 2.0, 2.25, 2.5, 3.0}) {
        const int step = qRound(ratio);
        for (int size = 1; size < 300; ++size) {
            const QSize base = ScaledSizeBase(QSize(size, size), ratio);
            ASSERT_GE(base.width(), 0);
            EXPECT_EQ((qRound(size * ratio) - qRound(base.width() * ratio)) % step, 0)
                << ratio << " " << size;
        }
    }
}

TEST(PlacementSettled, WhenFramedActivePlacedOnTheScreenUntoldOrMovedByOthers) {
    struct Case {
        const char* what;
        TPlacementStep step;
        bool settled;
    } cases[] = {
        {"not on the screen yet", {false, false, false, true, false}, false},
        {"on the screen, the frame still to be told", {false, false, true, true, false}, false},
        {"framed", {true, false, true, true, false}, true},
        {"active", {false, true, true, true, false}, true},
        {"placed before it was on the screen, nothing told",
         {false, false, false, false, false},
         false},
        {"placed on the screen, nothing told", {false, false, true, false, false}, true},
        {"moved by someone else", {false, false, false, true, true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlacementSettled(c.step), c.settled) << c.what;
}

TEST(TFirstPlacement, KnowsTheMovesAndSizesItAskedFor) {
    QWidget window;
    window.setGeometry(100, 50, 700, 480);
    TFirstPlacement placement;
    placement.Begin(&window); // not shown: placed once, goes on
    EXPECT_TRUE(placement.Placing());
    // The rectangle the window had, and the one it was given.
    EXPECT_TRUE(placement.Asked(QPoint(100, 50)));
    EXPECT_TRUE(placement.Asked(QSize(700, 480)));
    EXPECT_TRUE(placement.Asked(window.pos()));
    EXPECT_NE(window.pos(), QPoint(100, 50));
    EXPECT_FALSE(placement.Asked(QPoint(10, 10)));
    EXPECT_FALSE(placement.Asked(QSize(699, 480)));
}

// A window of fixed size that the window system reports at another size (a
// box made at a first size and fitted to its text before it showed, whose
// first size a window manager tells afterwards) is centred at the size it
// takes: its fixed one.
TEST(CenterOnPrimaryScreen, CentresAWindowOfFixedSizeAtThatSizeWhateverSizeIsReported) {
    QWidget window;
    window.setFixedSize(401, 70);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const QSize reported : {QSize(640, 480), QSize(200, 30)}) {
        // The window system's own window, told another size.
        window.windowHandle()->resize(reported);
        QApplication::processEvents();
        ASSERT_EQ(window.size(), reported);
        CenterOnPrimaryScreen(&window);
        QApplication::processEvents();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = window.frameGeometry();
        EXPECT_EQ(window.size(), QSize(401, 70)) << reported.width() << "x" << reported.height();
        EXPECT_EQ(frame.topLeft(), QPoint((screen.width() - frame.width()) / 2,
                                          (screen.height() - frame.height()) / 2))
            << reported.width() << "x" << reported.height();
    }
}

TEST(FrameStillToCome, OnlyForAnActiveWindowSettledUnframedUnderAManagerThatTellsFrames) {
    struct Case {
        const char* what;
        TPlacementStep step;
        bool toCome;
    } cases[] = {
        {"active, on the screen, the frame still to be told", {false, true, true, true, false}, true},
        {"active and framed", {true, true, true, true, false}, false},
        {"active, no frame will be told", {false, true, true, false, false}, false},
        {"active before it was on the screen", {false, true, false, true, false}, false},
        {"moved by someone else", {false, true, true, true, true}, false},
        {"not settled", {false, false, true, true, false}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameStillToCome(c.step), c.toCome) << c.what;
}

// Some window managers make a window active before they tell its frame: the
// placement is settled then, and the frame, once told, places the window
// once more; until then nothing else does.
TEST(TFirstPlacement, AWindowActiveBeforeItsFrameIsToldIsPlacedAgainWhenItIs) {
    QWidget window(nullptr, Qt::FramelessWindowHint); // no frame yet
    window.resize(300, 120);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TFirstPlacement placement;
    placement.Begin(&window);
    ASSERT_FALSE(placement.Placing());
    const QRect centred = window.geometry();

    window.move(0, 0);
    QMoveEvent moved(QPoint(0, 0), centred.topLeft());
    placement.WindowEvent(&window, &moved);
    EXPECT_EQ(window.pos(), QPoint(0, 0));

    QEvent told(FrameToldEvent());
    placement.WindowEvent(&window, &told);
    EXPECT_EQ(window.geometry(), centred);
    EXPECT_FALSE(placement.Placing());
}
