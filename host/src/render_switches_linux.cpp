// GPU probe on Linux: a DRM render node or the NVIDIA driver's control device means hardware rendering.
#include "render_switches.h"

#include <filesystem>
#include <system_error>

namespace murmelo {

bool gpu_present() {
    std::error_code ec;
    if (std::filesystem::exists("/dev/nvidiactl", ec))
        return true;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

} // namespace murmelo
