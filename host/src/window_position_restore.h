// Puts the main window where it was remembered at start, brought wholly onto a screen that is there now:
// applies the geometry of window_position_geometry.h to the window and its screens.
#pragma once

#include <QPoint>
#include <functional>

namespace shell {
class ShellWindow;
}

namespace murmelo::window_position {

// Moves the window's outer corner to `stored` (physical pixels), or the least distance from it that puts
// the window wholly on a screen, or centred on the primary screen when `stored` is on none. Answers where
// the window was put (physical pixels). The frame the window manager adds is not known until it has framed
// the window; then the fit is made once more, and `placed_again` hears where the window went if it moved.
QPoint restore(shell::ShellWindow& window, QPoint stored, std::function<void(QPoint)> placed_again);

} // namespace murmelo::window_position
