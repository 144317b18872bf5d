// Unpacking a downloaded gzip tar into a folder of its own, refusing every entry that could land outside it.
#pragma once

#include "base_names.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace murmelo::update {

// Empty when an entry name may be unpacked below the destination, else the reason it may not: absolute
// names and ".." parts are refused.
std::string entry_name_problem(std::string_view name);

// Unpacks into `dest` (an existing, empty folder). Only files and folders are accepted: links, devices
// and the like fail the whole archive. Set-id bits are dropped.
Status unpack_tar_gz(std::string_view archive, const std::filesystem::path& dest);

} // namespace murmelo::update
