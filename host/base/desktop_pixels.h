// Desktop points between logical and physical pixels. Qt keeps each screen's top-left corner at its physical
// place and divides only the screen's size by its scale, so where a point lies in physical pixels depends on
// the screen it is on: one factor for the whole desktop is right only on a single screen at the origin.
#pragma once

#include "window_ops.h"

#include <cstddef>
#include <vector>

namespace base {

// A screen's geometry in logical pixels, and its scale (physical / logical).
struct ScreenPixels {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double scale = 1;
};

// A desktop point in physical pixels.
struct PhysicalPoint {
    double x = 0;
    double y = 0;
    bool operator==(const PhysicalPoint&) const = default;
};

// Mapped through the screen that holds the point, or through `fallback` (an index into `screens`) when none
// does. No screens: the point as it is.
PhysicalPoint to_physical(LogicalPoint logical, const std::vector<ScreenPixels>& screens,
                          std::size_t fallback);
LogicalPoint to_logical(PhysicalPoint physical, const std::vector<ScreenPixels>& screens,
                        std::size_t fallback);

} // namespace base
