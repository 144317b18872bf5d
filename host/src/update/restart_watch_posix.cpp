// The restart watchdog on POSIX systems: spawned programs, a poll of the confirmation record.
#include "restart_watch.h"

#include "bundle_install.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Starts executables as child processes and runs the watchdog's wait for the new version. The
// bundle's path reaches the watchdog through an environment variable, which watch_request takes up
// and removes. watch_restart then polls until the update is no longer pending, the child has
// exited or the time is up. An update still pending after that is rolled back and the executable
// started again.
extern char** environ;

namespace murmelo::update {

namespace fs = std::filesystem;

namespace {

// posix_spawn answers an error number rather than setting errno. The child gets the current
// `environ`, which is how the watch variable reaches it.
pid_t spawn(const fs::path& program) {
    pid_t pid = 0;
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

} // namespace

bool start_restart_watch(const fs::path& watcher, const fs::path& bundle) {
    if (::setenv(kWatchVariable, bundle.c_str(), 1) != 0)
        return false;
    const pid_t pid = spawn(watcher);
    ::unsetenv(kWatchVariable);
    return pid > 0;
}

std::optional<fs::path> watch_request() {
    const char* value = std::getenv(kWatchVariable);
    if (!value || !*value)
        return std::nullopt;
    // Copied before the variable is removed, because the pointer from getenv may not outlive that.
    fs::path bundle = value;
    // Nothing this process starts is a watchdog.
    ::unsetenv(kWatchVariable);
    return bundle;
}

int watch_restart(const fs::path& bundle, std::chrono::milliseconds limit) {
    const fs::path executable = bundle / "bin/murmelo";
    const pid_t child = spawn(executable);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // A failed start counts as an exit and goes straight on to the rollback.
    bool exited = child <= 0;
    while (!exited && pending_update(bundle)) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
        // The child is killed and reaped before the loop ends, so it no longer runs when the trees
        // are exchanged.
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(
                stderr, "the updated application did not start within %lld s\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            exited = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Asked again because the child may have confirmed and exited between two polls.
    if (!pending_update(bundle))
        return 0; // confirmed: the new version runs on its own
    if (Status back = roll_back(bundle); !back.is_ok()) {
        std::fprintf(stderr, "the update could not be rolled back: %s\n", back.error().c_str());
        return 1;
    }
    std::fprintf(stderr, "the updated application did not start; the previous version was put back\n");
    return spawn(executable) > 0 ? 0 : 1;
}

} // namespace murmelo::update
