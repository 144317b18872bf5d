// Mini-mode window placement: the corner and centring geometry, the entering sequence and the delayed
// restore sequence that runs on a thread of its own, and each window's controller of the two.
#pragma once

#include "base_names.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace murmelo::mini_mode {

inline constexpr double mini_width = 280;
inline constexpr double default_mini_height = 44;
inline constexpr double corner_margin = 16;
inline constexpr std::chrono::milliseconds restore_step_delay{50};

// The bar's outer top-left corner, in the top corner of the monitor the window is on.
LogicalPoint corner_position(const Monitor& monitor, const std::optional<std::string>& position);
// The normal window (the main window at the size the manifest opens it at) centred on the monitor, never
// left of or above its edges.
LogicalPoint centred_position(const Monitor& monitor);

// Runs a step on the event-loop thread with the window, or with nullptr when the window is gone.
using PostStep = std::function<void(std::function<void(WindowOps*)>)>;
using Sleep = std::function<void(std::chrono::milliseconds)>;
// Starts a detached thread; throws std::system_error when none can be created.
using SpawnDetached = std::function<void(std::function<void()>)>;

class Controller {
public:
    Controller(PostStep post, Sleep sleep, SpawnDetached spawn);

    // Applies the whole entering sequence. An enter while a restore is still running cancels the rest
    // of that restore (its pending steps are dropped), so the window always ends as the bar.
    Status enter(WindowOps& window, const std::optional<std::string>& position, std::optional<double> height);

    // Starts the restore sequence on its own thread, then shows and focuses the window. A newer leave
    // supersedes an older restore the same way an enter does.
    void leave(WindowOps& window);

    // True from an enter until the next leave: the window is (or is becoming) the bar.
    bool in_mini() const { return in_mini_; }

private:
    PostStep post_;
    Sleep sleep_;
    SpawnDetached spawn_;
    // Bumped by every enter and leave; a restore step runs only while its generation is current.
    std::shared_ptr<std::atomic<std::uint64_t>> generation_;
    bool in_mini_ = false;
};

// The controller of one window, made at its first use, so the window's restore sequence can be superseded
// by its next enter. Its steps run on the event loop with `ops`, or with nullptr once `window` is gone; the
// two are the same window (the shell's window is both a QObject and its operations).
Controller& controller_for(QObject& window, WindowOps& ops);

} // namespace murmelo::mini_mode
