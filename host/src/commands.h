// The four host commands the UI calls over the bridge.
#pragma once

namespace shell {
class Builder;
}

namespace murmelo::commands {

// get_config, save_config, set_always_on_top, set_mini_mode
void register_commands(shell::Builder& builder);

} // namespace murmelo::commands
