// The web engine's rendering switches for machines without a GPU; one GPU probe per operating system.
#pragma once

#include <string>

namespace murmelo {

// Whether the system offers the web engine a hardware GPU to render with.
bool gpu_present();

// The web engine's command-line switches `flags` plus software rendering when there is no GPU: emulated GL
// costs a core more than the engine's own software compositor. Switches already given are kept as they are.
std::string with_software_rendering(const std::string& flags, bool gpu);

} // namespace murmelo
