// Starting the application when the user logs in; one implementation per operating system. What the system
// holds (the autostart entry, the login item, the Run value) is the setting itself: nothing of it is kept in
// the configuration file.
#pragma once

#include "base_names.h"

#include <filesystem>
#include <string>

namespace murmelo::autostart {

// The start option a login start passes: the window stays in the tray.
inline constexpr const char* kHiddenOption = "--hidden";

// Whether the system starts the application at login.
Result<bool> enabled();

// Makes the system start `executable` with the hidden option at login, or stop doing so.
Status set_enabled(bool on, const std::filesystem::path& executable);

// Where the setting lives (shown in errors and documentation); empty when the system reports no place.
std::filesystem::path location();

// XDG desktops only: the desktop entry that starts `executable` hidden; fails for a path the entry cannot
// express.
Result<std::string> desktop_entry(const std::string& executable);

} // namespace murmelo::autostart
