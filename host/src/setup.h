// The setup step, run once the main window exists and before the first event is delivered.
#pragma once

#include "base_names.h"

namespace shell {
class ShellApp;
}

namespace murmelo {

Status setup(shell::ShellApp& app);

} // namespace murmelo
