// The microphone as the page calls it (ui/host/capture.ts, microphones.ts): capture in the host (the page
// never opens it), levels streamed to the page over a channel, and the list of inputs kept current by the
// sound service's own events.
#pragma once

namespace shell {
class Builder;
class ShellWindow;
} // namespace shell

#include <cstddef>
#include <functional>

namespace murmelo::capture {

// capture_start, capture_stop, capture_pause, capture_resume, watch_microphones
void register_commands(shell::Builder& builder);

// Starts the sound service client, so the list of inputs is there before the page asks, and follows the
// main window: levels in batches while it is hidden, capture released when its document goes.
void attach(shell::ShellWindow& main);

// Hands every smoothed level to `listener` as it is made (on the GUI thread), and the page its levels in
// batches of `page_batch_reads` meanwhile; an empty listener goes back to the page alone.
void set_level_listener(std::function<void(double smoothed)> listener, std::size_t page_batch_reads);

} // namespace murmelo::capture
