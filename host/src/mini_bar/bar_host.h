// The mini bar in the main window: the page shows it, sends its state record and gets its clicks and keys
// back; the host's levels move its meter directly.
#pragma once

#include <cstddef>

namespace shell {
class Builder;
class ShellWindow;
} // namespace shell

namespace murmelo::mini_bar {

// set_mini_bar {state: record | null, channel}: shows the bar in the web view's place with the page's
// record (bar_state.h), or the web view again for null. Actions and keys go back through the channel as
// {"action": "start"} and {"key": "Escape", "repeat": false}.
void register_commands(shell::Builder& builder);

// The web view in its place again (leaving mini mode, or the page went away).
void hide(shell::ShellWindow& window);

} // namespace murmelo::mini_bar
