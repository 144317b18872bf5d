// The start position of the window: kept on a screen, moved the least distance into one, or centred.
#include "desktop_pixels.h"
#include "window_position_geometry.h"

#include <gtest/gtest.h>

using murmelo::LogicalPoint;
using murmelo::window_position::fit_on_screens;
using murmelo::window_position::Rect;

TEST(WindowPositionGeometry, OpensWhollyOnAScreen) {
    const Rect hd{0, 0, 1920, 1080};
    const Rect right{1920, 0, 1280, 1024};      // a second screen to the right of the main one
    const Rect left_up{-1280, -200, 1280, 800}; // one to the left, its top above the main screen's
    struct Case {
        const char* name;
        Rect window;
        std::vector<Rect> screens;
        LogicalPoint expected;
    };
    const Case cases[] = {
        {"wholly on the screen: as stored", {300, 200, 422, 642}, {hd}, {300, 200}},
        {"on the second screen: as stored", {2000, 100, 422, 642}, {hd, right}, {2000, 100}},
        {"far off every screen: centred on the primary", {5000, 5000, 422, 642}, {hd}, {749, 219}},
        {"where an unplugged screen was: centred", {2000, 100, 422, 642}, {hd}, {749, 219}},
        {"the bar's corner place, then the normal window: pulled in at the right",
         {1624, 16, 422, 642},
         {hd},
         {1498, 16}},
        {"off the bottom-right corner: pulled in both ways", {1800, 1000, 422, 642}, {hd}, {1498, 438}},
        {"negative, partly on: pulled in at the left and top", {-30, -50, 422, 642}, {hd}, {0, 0}},
        {"touching the edge only: not on the screen", {1920, 100, 422, 642}, {hd}, {749, 219}},
        {"across two screens: into the nearer one", {1800, 100, 422, 642}, {hd, right}, {1920, 100}},
        {"across the main screen's top-left: into the screen it reaches least far",
         {-100, -30, 422, 642},
         {hd, left_up},
         {0, 0}},
        {"larger than the screen: its top-left corner on it", {-40, 500, 2000, 1200}, {hd}, {0, 0}},
        {"larger and off every screen: at the primary's top-left", {9000, 9000, 2000, 1200}, {hd}, {0, 0}},
        {"no screens reported: as stored", {5000, 5000, 422, 642}, {}, {5000, 5000}},
    };
    for (const Case& c : cases) {
        const LogicalPoint p = fit_on_screens(c.window, c.screens, c.screens.empty() ? Rect{} : c.screens[0]);
        EXPECT_EQ(p, c.expected) << c.name << ": got (" << p.x << ", " << p.y << ")";
    }
}

TEST(WindowPositionGeometry, CentresOnThePrimaryScreenWhereverItIs) {
    const Rect main{0, 0, 1920, 1080}, primary{1920, 0, 1280, 1024};
    EXPECT_EQ(fit_on_screens({-5000, 300, 420, 620}, {main, primary}, primary), (LogicalPoint{2350, 202}));
}

// Qt keeps each screen's corner at its physical place and scales only its size: a 1x main screen and a 2x one
// to its right at physical x 1920 span logical 0..1920 and 1920..3200.
TEST(DesktopPixels, MapsThroughTheScreenThePointIsOn) {
    using base::PhysicalPoint;
    const std::vector<base::ScreenPixels> mixed{{0, 0, 1920, 1080, 1}, {1920, 0, 1280, 720, 2}};
    const std::vector<base::ScreenPixels> scaled{{0, 0, 1440, 900, 2}};
    struct Case {
        const char* name;
        std::vector<base::ScreenPixels> screens;
        LogicalPoint logical;
        PhysicalPoint physical;
    };
    const Case cases[] = {
        {"on the 1x main screen", mixed, {20, 20}, {20, 20}},
        {"on the 2x screen", mixed, {2060, 150}, {2200, 300}},
        {"left of every screen, by the fallback", mixed, {-30, 50}, {-30, 50}},
        {"one scaled screen at the origin", scaled, {510, 140}, {1020, 280}},
        {"no screens", {}, {7, 9}, {7, 9}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base::to_physical(c.logical, c.screens, 0), c.physical) << c.name;
        EXPECT_EQ(base::to_logical(c.physical, c.screens, 0), c.logical) << c.name;
    }
    // A point on no screen goes through the fallback screen.
    EXPECT_EQ(base::to_physical({3300, 10}, mixed, 1), (PhysicalPoint{4680, 20}));
    EXPECT_EQ(base::to_logical({4680, 20}, mixed, 1), (LogicalPoint{3300, 10}));
}
