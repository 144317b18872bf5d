// Desktop points between logical and physical pixels.
#include "desktop_pixels.h"

namespace base {

namespace {

// Finds the screen that holds a point and scales the point's distance from that screen's corner,
// leaving the corner fixed. Right and bottom edges count as outside, so neighbours do not both
// claim their common border.
bool holds(double x, double y, double left, double top, double width, double height) {
    return x >= left && x < left + width && y >= top && y < top + height;
}

const ScreenPixels* pick(const std::vector<ScreenPixels>& screens, std::size_t fallback, bool physical,
                         double x, double y) {
    for (const ScreenPixels& s : screens) {
        // Only the size is scaled: 1280 logical pixels at 1.5 cover 1920 physical ones.
        const double k = physical ? s.scale : 1;
        if (holds(x, y, s.x, s.y, s.width * k, s.height * k))
            return &s;
    }
    if (screens.empty())
        return nullptr;
    return &screens[fallback < screens.size() ? fallback : 0];
}

} // namespace

PhysicalPoint to_physical(LogicalPoint p, const std::vector<ScreenPixels>& screens, std::size_t fallback) {
    const ScreenPixels* s = pick(screens, fallback, false, p.x, p.y);
    if (!s)
        return {p.x, p.y};
    // On a screen at x = 1920 with scale 2, 2020 becomes 1920 + 100 * 2 = 2120.
    return {s->x + (p.x - s->x) * s->scale, s->y + (p.y - s->y) * s->scale};
}

LogicalPoint to_logical(PhysicalPoint p, const std::vector<ScreenPixels>& screens, std::size_t fallback) {
    const ScreenPixels* s = pick(screens, fallback, true, p.x, p.y);
    if (!s)
        return {p.x, p.y};
    return {s->x + (p.x - s->x) / s->scale, s->y + (p.y - s->y) / s->scale};
}

} // namespace base
