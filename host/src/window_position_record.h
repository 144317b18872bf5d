// Remembers where the main window is: its moves and its place at a close, written to the configuration file
// in physical pixels, the unit window_position_restore.h puts it back in at the next start.
#pragma once

#include <QPoint>
#include <optional>

namespace shell {
class ShellWindow;
}

namespace murmelo::window_position {

// Watches the main window's moves. `placed` is where the start put the window when that is not the
// remembered position (physical pixels): being put there is no move to remember.
void remember_moves(shell::ShellWindow& main_window, std::optional<QPoint> placed = std::nullopt);

// The window was put at `physical` again without the user moving it.
void placed_again(shell::ShellWindow& main_window, QPoint physical);

// Writes where the window is now, as a close leaves it; a place the start put it at is not written.
void store_at_close(shell::ShellWindow& main_window);

} // namespace murmelo::window_position
