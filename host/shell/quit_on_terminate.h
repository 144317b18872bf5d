// Ends the event loop normally when the system asks the process to terminate (logout, Ctrl+C), so the
// web profile writes its storage to disk instead of being cut off.
#pragma once

class QObject;

namespace shell {

void quit_on_terminate(QObject* parent);

} // namespace shell
