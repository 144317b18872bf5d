// The setup step: restore the window position, watch the window, build the tray.
#include "setup.h"

#include "commands.h"
#include "config.h"
#include "fatal.h"
#include "manifest.h"
#include "shell_app.h"
#include "tray.h"

namespace murmelo {

Status setup(shell::ShellApp& app) {
    shell::ShellWindow* main = app.window(QString::fromStdString(manifest::main_window().label));
    if (!main)
        fatal("the main window \"main\" does not exist");
    const config::UserConfig c = config::get_config();
    // Stored in physical pixels, the unit the window-event handler records them in.
    if (c.window_x && c.window_y)
        (void)main->set_outer_position_physical(*c.window_x, *c.window_y);
    tray::attach_window_events(app, *main);
    app.on_document_restored([](shell::ShellWindow& window) { commands::leave_mini_mode_if_active(window); });
    if (Status s = tray::setup_tray(app); !s.is_ok())
        return s;
    return Status::ok();
}

} // namespace murmelo
