// The setup step, run once the main window exists and before the first event is delivered.
#pragma once

#include "base_names.h"

namespace shell {
class ShellApp;
}

namespace murmelo {

// `start_hidden`: started in the tray (a login start), the window stays hidden while a tray can bring it
// back.
Status setup(shell::ShellApp& app, bool start_hidden);

} // namespace murmelo
