// The four host commands the UI calls over the bridge.
#pragma once

namespace shell {
class Builder;
class ShellWindow;
} // namespace shell

namespace murmelo::commands {

// get_config, save_config, set_always_on_top, set_mini_mode
void register_commands(shell::Builder& builder);

// A fresh document starts with mini mode off, so a window left as the bar is given its normal shape back.
void leave_mini_mode_if_active(shell::ShellWindow& window);

} // namespace murmelo::commands
