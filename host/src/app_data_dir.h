// Where the platform keeps per-user application data; one implementation per operating system.
#pragma once

#include <filesystem>

namespace murmelo {

// The user's application-data folder, or an empty path when the system reports none.
std::filesystem::path app_data_dir();

} // namespace murmelo
