// Where Qt Quick draws with the system's own graphics interface (Metal, Direct3D): those fall back to
// the system's software path by themselves, so the default stands.
#include "scene_renderer.h"

namespace shell {

bool draw_scene_in_software_without_gpu() {
    return false;
}

} // namespace shell
