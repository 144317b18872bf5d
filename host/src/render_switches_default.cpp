// GPU probe on macOS and Windows: the system always composites with the GPU or its own fallback.
#include "render_switches.h"

namespace murmelo {

bool gpu_present() {
    return true;
}

} // namespace murmelo
