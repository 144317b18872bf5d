// The tray icon, its menu, and what a close of the main window does (the host module `tray`).
#pragma once

#include "base_names.h"
#include "commands_args.h"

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

// A close of the main window writes where it is and hides it while a tray can bring it back; without a tray
// the close ends the application.
void hide_on_close(shell::ShellWindow& main_window);

} // namespace murmelo::tray
