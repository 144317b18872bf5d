// Which renderer draws the windows' scene (the web view's frames included).
#pragma once

#include <QByteArray>

namespace shell {

// Whether an OpenGL renderer string names a rasterizer that runs on the CPU (Mesa's llvmpipe and the
// like) rather than a graphics card.
bool is_software_rasterizer(const QByteArray& gl_renderer);

// Where OpenGL itself would run on the CPU, draws the scene with Qt Quick's own software renderer: the
// web view's frames are then copied into the window instead of passing through a CPU-emulated GPU, at
// a fraction of the cost. Leaves a renderer chosen in the environment alone. Call after the application
// object exists and before the first window; returns whether it chose the software renderer.
bool draw_scene_in_software_without_gpu();

} // namespace shell
