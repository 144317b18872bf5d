// The tray icon and the main window's event handler (the host module `tray`).
#pragma once

#include "base_names.h"

#include <QPoint>
#include <optional>

namespace shell {
class ShellApp;
class ShellWindow;
} // namespace shell

namespace murmelo::tray {

// Builds the tray icon and its menu; its error fails the setup step.
Status setup_tray(shell::ShellApp& app);

// Watches the main window's moves and close requests. `placed` is where the setup step put the window
// when that is not the remembered position (physical pixels): being put there is no move to remember.
void attach_window_events(shell::ShellApp& app, shell::ShellWindow& main_window,
                          std::optional<QPoint> placed = std::nullopt);

// The window was put at `physical` again without the user moving it.
void placed_again(shell::ShellWindow& main_window, QPoint physical);

} // namespace murmelo::tray
