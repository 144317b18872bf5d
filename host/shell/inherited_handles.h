// Keeps the process's open files and sockets out of programs it starts (the restarted application).
#pragma once

namespace shell {

// Marks every descriptor above the standard three close-on-exec. A restarted instance that inherited the
// old one's sockets would hold, for example, its DevTools listener that nobody serves any more.
void close_inherited_handles_on_exec();

} // namespace shell
