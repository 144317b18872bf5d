// On Windows the session's end arrives as window messages that Qt already turns into a normal quit.
#include "quit_on_terminate.h"

namespace shell {

void quit_on_terminate(QObject*, std::function<void()>) {}

} // namespace shell
