// Replacing the installed application bundle with a verified download. One interface, one file per
// system: bundle_install_linux.cpp (the installed folder, swapped atomically) and bundle_install_mac.cpp
// (the .app bundle, with the administrator fallback).
//
// The Linux bundle is the folder `cmake --install` fills: bin/murmelo and share/murmelo/version (the
// version it was built as). A release archive holds that folder as its one top-level entry.
#pragma once

#include "base_names.h"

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
// `expected_version`, and puts it in the place of `bundle`. The old bundle is kept beside it (marks_of)
// until the new version confirms; a failure leaves `bundle` as it was.
Status install_bundle(std::string_view archive, const std::filesystem::path& bundle,
                      const std::string& expected_version);

// Puts `fresh` in the place of `bundle`: one exchanging rename where the file system has it (`exchange`),
// else `bundle` moved to `aside` first and moved back when the second move fails. Linux only; tests call
// it directly to reach the fallback.
Status swap_folders(const std::filesystem::path& fresh, const std::filesystem::path& bundle,
                    const std::filesystem::path& aside, bool exchange);

// A private folder (only this user may enter it) for a download, beside `bundle` where that can be
// written, else in the temporary folder; empty when neither can be made.
std::filesystem::path make_download_folder(const std::filesystem::path& bundle);

// Whether this copy can be replaced at all: an installed bundle, in a folder this user may change (or,
// on macOS, one the administrator prompt can change). Where the answer is no, no update is offered.
bool bundle_replaceable(const std::filesystem::path& bundle);

// An installed update keeps the previous tree beside the bundle until the new version has started and
// its document runs; these are the names beside `bundle` that carry it.
struct UpdateMarks {
    std::filesystem::path previous;    // the tree the update replaced
    std::filesystem::path pending;     // "new version\nold version\n" until the new one confirms
    std::filesystem::path rolled_back; // "version\n" of an update that was undone, until it is reported
};
UpdateMarks marks_of(const std::filesystem::path& bundle);

// The version an installed update waits to be confirmed for; nullopt when none waits.
std::optional<std::string> pending_update(const std::filesystem::path& bundle);

// Called by the new version once its document runs: the previous tree goes. True when it confirmed.
bool confirm_update(const std::filesystem::path& bundle);

// Puts the previous tree back in place of an update that never confirmed, and records the version that
// was undone for the restored one to report.
Status roll_back(const std::filesystem::path& bundle);

// The version of an update that was rolled back, reported once (the record goes).
std::optional<std::string> take_rolled_back(const std::filesystem::path& bundle);

// Shared by the system files: unpacks into `staging` and answers the one bundle folder inside, refusing
// an archive whose bundle states another version than the one offered.
Result<std::filesystem::path> stage_bundle(std::string_view archive, const std::filesystem::path& staging,
                                           const std::string& expected_version);

} // namespace murmelo::update
