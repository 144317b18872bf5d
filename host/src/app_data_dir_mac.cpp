// Application-data folder on macOS: ~/Library/Application Support.
#include "app_data_dir.h"

#include <cstdlib>

namespace murmelo {

std::filesystem::path app_data_dir() {
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / "Library" / "Application Support";
    return {};
}

} // namespace murmelo
