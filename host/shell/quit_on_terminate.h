// Ends the event loop normally when the system asks the process to terminate (logout, Ctrl+C), so the
// web profile writes its storage to disk instead of being cut off.
#pragma once

#include <functional>

class QObject;

namespace shell {

// `quit` runs on the event loop's thread, as a quit from the application's own menu would.
void quit_on_terminate(QObject* parent, std::function<void()> quit);

} // namespace shell
