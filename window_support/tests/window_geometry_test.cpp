/*
 * Checks how a window's size is fitted to a screen and kept between openings. The first test calls
 * `fit_to_area` with plain rectangles, so it needs no real screen. The second goes through
 * `place_on_screen` and a temporary data folder, so the sizes it uses must fit the screen the
 * tests run on.
 */
#include "window_support/window_geometry.h"

#include <gtest/gtest.h>
#include <vector>

#include <QWidget>

#include "storage/testing/temporary_folder.h"

namespace tavrion::window_support {
namespace {

// Logical pixels: a 1920×1080 screen at 150% has 1280×720, less its task bar.
TEST(WindowGeometry, AWindowFitsTheAvailableAreaAtAnyScale) {
    struct Case {
        const char* why;
        QRect available;
        QSize expected;
        QSize expected_minimum;
    };
    const QSize wanted{1000, 700};
    const QSize minimum{800, 600};
    // The fit leaves 16×40 for the window frame. In the second case 1280×680 leaves 1264×640, so
    // just the height shrinks, from 700 to 640; in the third 683×360 leaves 667×320, less than the
    // minimum, so both results become that.
    const std::vector<Case> cases{
        {"1080p at 100%: as wanted", {0, 0, 1920, 1040}, {1000, 700}, {800, 600}},
        {"1080p at 150%: the bottom edge stays on screen",
         {0, 0, 1280, 680},
         {1000, 640},
         {800, 600}},
        {"768p at 200%: even the minimum gives way", {0, 0, 683, 360}, {667, 320}, {667, 320}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.why);
        const FittedGeometry fitted = fit_to_area(wanted, minimum, row.available);
        EXPECT_EQ(fitted.frame.size(), row.expected);
        EXPECT_EQ(fitted.minimum, row.expected_minimum);
        EXPECT_TRUE(row.available.contains(fitted.frame));
        EXPECT_EQ(fitted.frame.center(), row.available.center());
    }
    // A second screen to the right keeps the window on it.
    const QRect right{1920, 0, 1280, 680};
    EXPECT_TRUE(right.contains(fit_to_area(wanted, minimum, right).frame));
}

TEST(WindowGeometry, AWindowComesBackAtTheSizeItClosedWith) {
    storage::testing::TemporaryFolder data;
    {
        // This window closes and is destroyed before the next one reads the file. Closing is what
        // saves the size, so 520×400 must be set before it.
        QWidget window;
        window.resize(450, 380);
        place_on_screen(window, data.path(), QStringLiteral("manager"));
        EXPECT_EQ(window.size(), QSize(450, 380));
        window.show();
        window.resize(520, 400);
        window.close();
    }
    QWidget reopened;
    reopened.resize(450, 380);
    // The saved size wins over the 450×380 set just above.
    place_on_screen(reopened, data.path(), QStringLiteral("manager"));
    EXPECT_EQ(reopened.size(), QSize(520, 400));
    QWidget other;
    other.resize(300, 200);
    // Another name has no saved size in the same file, so the window keeps its own.
    place_on_screen(other, data.path(), QStringLiteral("scanner"));
    EXPECT_EQ(other.size(), QSize(300, 200));
}

}  // namespace
}  // namespace tavrion::window_support
