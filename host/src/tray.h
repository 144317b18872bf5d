// The tray icon and the main window's event handler (the host module `tray`).
#pragma once

#include "base_names.h"
#include "commands_args.h"

#include <QPoint>
#include <optional>
#include <string>

namespace shell {
class ShellApp;
class ShellWindow;
} // namespace shell

namespace murmelo::tray {

// Builds the tray icon and its menu; its error fails the setup step.
Status setup_tray(shell::ShellApp& app);

// Shows the session's state on the icon (its look) and in its tooltip.
void show_state(const commands::SetTrayStateArgs& state);

// What the icon shows now: "idle", "paused" or the zone's name; and the tooltip the icon holds.
std::pair<std::string, std::string> shown_state();

// For a start in the tray: the window stays hidden while a tray can bring it back. At login the panel may
// come up after us, so a missing tray is waited for a few seconds before the window shows after all.
void keep_hidden_in_tray(shell::ShellWindow& main_window);

// Watches the main window's moves and close requests. `placed` is where the setup step put the window
// when that is not the remembered position (physical pixels): being put there is no move to remember.
void attach_window_events(shell::ShellApp& app, shell::ShellWindow& main_window,
                          std::optional<QPoint> placed = std::nullopt);

// The window was put at `physical` again without the user moving it.
void placed_again(shell::ShellWindow& main_window, QPoint physical);

} // namespace murmelo::tray
