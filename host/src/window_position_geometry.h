// The geometry of where a window opens at start: wholly on a screen that is there now, whatever position
// was remembered. Pure arithmetic on rectangles; window_position_restore.cpp applies it to the window.
#pragma once

#include "base_names.h"

#include <vector>

namespace murmelo::window_position {

// A rectangle in desktop coordinates (origin at the top-left of the main display, y down).
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// The outer top-left corner for a window whose outer rectangle would be `window`: unchanged when it lies
// wholly on one of the screens; moved the least distance that puts it wholly on a screen when it overlaps
// any; centred on the primary screen when it overlaps none (a screen that is gone, a hand-edited file).
// A window larger than a screen keeps its top-left corner on it, so its title bar stays reachable.
// No screens at all: unchanged.
LogicalPoint fit_on_screens(const Rect& window, const std::vector<Rect>& screens, const Rect& primary);

} // namespace murmelo::window_position
