// The host commands the UI calls over the bridge.
#pragma once

#include <filesystem>

namespace shell {
class Builder;
class ShellWindow;
} // namespace shell

namespace murmelo::commands {

// get_config, save_config, set_always_on_top, set_mini_mode, get_autostart, set_autostart, set_tray_state,
// get_tray_state, set_host_texts
void register_commands(shell::Builder& builder);

// The executable a login start runs: the one running now, taken at start (after an update has swapped the
// installed folder, the running process's own path names the old copy).
void set_executable(std::filesystem::path executable);

// A fresh document starts with mini mode off, so a window left as the bar is given its normal shape back.
void leave_mini_mode_if_active(shell::ShellWindow& window);

} // namespace murmelo::commands
