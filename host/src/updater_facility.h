// The update facility: "plugin:updater|check" and "plugin:updater|download_and_install" over the bridge.
#pragma once

namespace shell {
class ShellApp;
}

namespace murmelo {

// Registers the operations with the settings of this build (release endpoint, public key).
void install_updater(shell::ShellApp& app);

// After an update was installed: starts the watchdog that starts the new version and puts the previous
// one back when it does not confirm. False when no update waits (a plain restart is then the caller's).
bool start_watched_restart();

} // namespace murmelo
