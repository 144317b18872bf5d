// The watchdog of the restart after an update. The old version starts its own executable (kept beside
// the new tree) as the watchdog, which starts the new version and waits for it to confirm; when the new
// version exits or stays silent past a time limit instead, the watchdog puts the previous tree back and
// starts it again.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>

namespace murmelo::update {

// Set (to the bundle's path) in the environment of the executable started as a watchdog.
inline constexpr const char* kWatchVariable = "MURMELO_UPDATE_WATCH";

// How long the new version has to start and load its document.
inline constexpr std::chrono::seconds kConfirmLimit{120};

// Starts `watcher` (the previous tree's executable) as the watchdog of `bundle`; false when it cannot.
bool start_restart_watch(const std::filesystem::path& watcher, const std::filesystem::path& bundle);

// The bundle to watch when this process was started as a watchdog (the variable is then removed).
std::optional<std::filesystem::path> watch_request();

// The watchdog's work: answers the exit status of the watchdog process.
int watch_restart(const std::filesystem::path& bundle, std::chrono::milliseconds limit = kConfirmLimit);

} // namespace murmelo::update
