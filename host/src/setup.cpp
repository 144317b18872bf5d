// The setup step: restore the window position, watch the window, build the tray.
#include "setup.h"

#include "base_names.h"
#include "capture_commands.h"
#include "commands.h"
#include "config.h"
#include "host_texts.h"
#include "manifest.h"
#include "shell_app.h"
#include "tray.h"
#include "window_position_record.h"
#include "window_position_restore.h"

#include <QCoreApplication>
#include <QFile>
#include <cmath>

namespace murmelo {

Status setup(shell::ShellApp& app, bool start_hidden) {
    shell::ShellWindow* main = app.window(QString::fromStdString(manifest::main_window().label));
    if (!main)
        fatal("the main window \"main\" does not exist");
    config::remove_unfinished_saves();
    const config::UserConfig c = config::get_config();
    // Stored in physical pixels, the unit the window-event handler records them in; brought wholly onto a
    // screen that is there now.
    std::optional<QPoint> placed;
    if (c.window_x && c.window_y)
        placed = window_position::restore(
            *main,
            QPoint(static_cast<int>(std::lround(*c.window_x)), static_cast<int>(std::lround(*c.window_y))),
            [main](QPoint p) { window_position::placed_again(*main, p); });
    window_position::remember_moves(*main, placed);
    tray::hide_on_close(*main);
    capture::attach(*main);
    app.on_document_restored([](shell::ShellWindow& window) { commands::leave_mini_mode_if_active(window); });
    host_texts::install_translator();
    if (Status s = tray::setup_tray(app); !s.is_ok())
        return s;
    if (start_hidden)
        tray::keep_hidden_in_tray(*main);
    commands::set_executable(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString());
    return Status::ok();
}

} // namespace murmelo
