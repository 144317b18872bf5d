// macOS and Windows have one display platform each: nothing to choose.
#include "display_platform.h"

namespace shell {

void prefer_x11_on_wayland() {}

} // namespace shell
