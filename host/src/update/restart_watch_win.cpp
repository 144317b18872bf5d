// The restart watchdog on Windows: not built yet, so a restart after an update is a plain restart and
// the previous tree waits for the new version's confirmation alone.
#include "restart_watch.h"

namespace murmelo::update {

bool start_restart_watch(const std::filesystem::path&, const std::filesystem::path&) {
    return false;
}

std::optional<std::filesystem::path> watch_request() {
    return std::nullopt;
}

int watch_restart(const std::filesystem::path&, std::chrono::milliseconds) {
    return 1;
}

} // namespace murmelo::update
