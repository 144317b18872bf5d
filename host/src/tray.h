// The tray icon and the main window's event handler (the host module `tray`).
#pragma once

#include "result.h"

namespace shell {
class ShellApp;
class ShellWindow;
} // namespace shell

namespace murmelo::tray {

// Builds the tray icon and its menu; its error fails the setup step.
Status setup_tray(shell::ShellApp& app);

// Watches the main window's moves and close requests.
void attach_window_events(shell::ShellApp& app, shell::ShellWindow& main_window);

} // namespace murmelo::tray
