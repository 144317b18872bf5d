// Application-data folder on XDG desktops: $XDG_CONFIG_HOME, else ~/.config.
#include "app_data_dir.h"

#include <cstdlib>

namespace murmelo {

std::filesystem::path app_data_dir() {
    // The base directory spec ignores relative values.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".config";
    return {};
}

} // namespace murmelo
