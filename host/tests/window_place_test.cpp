// The start position of the window: kept on a screen, moved the least distance into one, or centred.
#include "window_place.h"

#include <gtest/gtest.h>

using murmelo::LogicalPoint;
using murmelo::window_place::fit_on_screens;
using murmelo::window_place::Rect;

TEST(WindowPlace, OpensWhollyOnAScreen) {
    const Rect hd{0, 0, 1920, 1080};
    const Rect right{1920, 0, 1280, 1024};      // a second screen to the right of the main one
    const Rect left_up{-1280, -200, 1280, 800}; // one to the left, its top above the main screen's
    // The first screen listed serves as the primary one.
    struct Case {
        const char* name;
        Rect window;
        std::vector<Rect> screens;
        LogicalPoint expected;
    };
    // For the 422 x 642 window on the 1920 x 1080 screen, centring gives (1920 - 422) / 2 = 749
    // and (1080 - 642) / 2 = 219, and the furthest place still inside is 1498, 438. Across two
    // screens, x = 1800 is 302 from fitting the left one but 120 from the right one, so it goes to
    // 1920. At (-100, -30) the main screen needs 100 and 30, the other 322 and 12, so the main one
    // wins.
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
        // Without screens there is no first element to read, so an empty rectangle stands in as
        // the primary.
        const LogicalPoint p = fit_on_screens(c.window, c.screens, c.screens.empty() ? Rect{} : c.screens[0]);
        EXPECT_EQ(p, c.expected) << c.name << ": got (" << p.x << ", " << p.y << ")";
    }
}

TEST(WindowPlace, CentresOnThePrimaryScreenWhereverItIs) {
    const Rect main{0, 0, 1920, 1080}, primary{1920, 0, 1280, 1024};
    // The primary is second in the list here, so its own origin has to count: 1920 + (1280 - 420)
    // / 2 = 2350, and (1024 - 620) / 2 = 202.
    EXPECT_EQ(fit_on_screens({-5000, 300, 420, 620}, {main, primary}, primary), (LogicalPoint{2350, 202}));
}
