// The global-shortcut facility: the document's "plugin:global-shortcut|register", "unregister_all" and
// "availability" operations on top of the platform's hot-key backend.
#pragma once

namespace shell {

class ShellApp;

// Adds the two operations. Key transitions reach the document on the channel given at registration as
// {"id", "shortcut", "state": "Pressed" | "Released"}.
void install_global_shortcuts(ShellApp& app);

} // namespace shell
