// The renderer-name test shared by every platform.
#include "scene_renderer.h"

#include <array>

namespace shell {

// Lower-cases the renderer string, then looks for each known name anywhere in it, so "llvmpipe
// (LLVM, 256 bits)" matches and an empty string does not.
bool is_software_rasterizer(const QByteArray& gl_renderer) {
    static constexpr std::array kNames = {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                          "swiftshader"};
    const QByteArray name = gl_renderer.toLower();
    for (const char* known : kNames)
        if (name.contains(known))
            return true;
    return false;
}

} // namespace shell
