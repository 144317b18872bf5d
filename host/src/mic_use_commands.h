// Other applications' use of a microphone as the page calls it (ui/host/micUse.ts): streamed over a
// channel while the page asks, watched only then.
#pragma once

namespace shell {
class Builder;
}

namespace murmelo::mic_use {

// watch_mic_use, unwatch_mic_use
void register_commands(shell::Builder& builder);

} // namespace murmelo::mic_use
