// The geometry of where a window opens at start.
#include "window_position_geometry.h"

#include <algorithm>
#include <limits>

namespace murmelo::window_position {

namespace {

bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The nearest start of a span of `length` inside [lo, lo + room); a span longer than the room starts at lo.
double clamp_into(double start, double length, double lo, double room) {
    if (length >= room)
        return lo;
    return std::clamp(start, lo, lo + room - length);
}

} // namespace

LogicalPoint fit_on_screens(const Rect& window, const std::vector<Rect>& screens, const Rect& primary) {
    const LogicalPoint unchanged{window.x, window.y};
    if (screens.empty())
        return unchanged;
    const bool seen =
        std::any_of(screens.begin(), screens.end(), [&window](const Rect& s) { return overlaps(window, s); });
    if (!seen) {
        const auto centre = [](double length, double lo, double room) {
            return length >= room ? lo : lo + (room - length) / 2;
        };
        return {centre(window.width, primary.x, primary.width),
                centre(window.height, primary.y, primary.height)};
    }
    LogicalPoint best = unchanged;
    double best_distance = std::numeric_limits<double>::infinity();
    for (const Rect& s : screens) {
        const LogicalPoint p{clamp_into(window.x, window.width, s.x, s.width),
                             clamp_into(window.y, window.height, s.y, s.height)};
        const double dx = p.x - window.x, dy = p.y - window.y;
        if (const double d = dx * dx + dy * dy; d < best_distance) {
            best_distance = d;
            best = p;
        }
    }
    return best;
}

} // namespace murmelo::window_position
