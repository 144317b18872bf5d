// The update facility: "plugin:updater|check" and "plugin:updater|download_and_install" over the bridge.
#pragma once

namespace shell {
class ShellApp;
}

namespace murmelo {

// Registers the two operations with the settings of this build (release endpoint, public key).
void install_updater(shell::ShellApp& app);

} // namespace murmelo
