// The microphone as the UI sees it: capture in the host (the page never opens it), levels streamed to the
// page over a channel, and the list of inputs kept current by the sound service's own events.
#pragma once

namespace shell {
class Builder;
class ShellWindow;
} // namespace shell

namespace murmelo::meter {

// capture_start, capture_stop, capture_pause, capture_resume, watch_microphones
void register_commands(shell::Builder& builder);

// Starts the sound service client, so the list of inputs is there before the page asks, and follows the
// main window: levels in batches while it is hidden, capture released when its document goes.
void attach(shell::ShellWindow& main);

} // namespace murmelo::meter
