// The names a list of inputs is shown by: two inputs the system describes alike (two microphones of one
// model) must not look the same in a drop-down.
#pragma once

#include "capture_backend.h"

#include <vector>

namespace audio {

// Gives each input whose description another one shares a distinct description: its `detail` (the port or
// card) in brackets when the details tell the group apart, else its place in the group, "(1)", "(2)", ...
// in the list's order. Inputs described once keep their description; ids never change.
void distinguish_descriptions(std::vector<Source>& sources);

} // namespace audio
