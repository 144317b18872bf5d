// Replacing the installed application bundle with a verified download. One interface, one file per
// system: bundle_install_linux.cpp (the installed folder, swapped atomically) and bundle_install_mac.cpp
// (the .app bundle, with the administrator fallback).
//
// The Linux bundle is the folder `cmake --install` fills: bin/murmelo and share/murmelo/version (the
// version it was built as). A release archive holds that folder as its one top-level entry.
#pragma once

#include "result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace murmelo::update {

// The bundle the executable at `executable` belongs to; empty when it runs from outside one (a build
// folder), where nothing can be installed.
std::filesystem::path installed_bundle(const std::filesystem::path& executable);

// The version a bundle on disk was built as; nullopt when it states none.
std::optional<std::string> bundle_version(const std::filesystem::path& bundle);

// Unpacks the verified `archive` beside nothing that is in use, checks that the bundle inside states
// `expected_version`, and puts it in the place of `bundle`. The old bundle is removed only after the new
// one is in place; a failure leaves `bundle` as it was.
Status install_bundle(std::string_view archive, const std::filesystem::path& bundle,
                      const std::string& expected_version);

// Puts `fresh` in the place of `bundle`: one exchanging rename where the file system has it (`exchange`),
// else `bundle` moved to `aside` first and moved back when the second move fails. Linux only; tests call
// it directly to reach the fallback.
Status swap_folders(const std::filesystem::path& fresh, const std::filesystem::path& bundle,
                    const std::filesystem::path& aside, bool exchange);

// Shared by the system files: unpacks into `staging` and answers the one bundle folder inside, refusing
// an archive whose bundle states another version than the one offered.
Result<std::filesystem::path> stage_bundle(std::string_view archive, const std::filesystem::path& staging,
                                           const std::string& expected_version);

} // namespace murmelo::update
