// The tray icon and the main window's event handler. Neither exists yet: the setup step calls these
// hooks so that adding them changes nothing in the start-up order.
#include "tray.h"

namespace murmelo::tray {

Status setup_tray(shell::ShellApp&) {
    return Status::ok();
}

void attach_window_events(shell::ShellApp&, shell::ShellWindow&) {}

} // namespace murmelo::tray
