// The user configuration file: the UserConfig record, its strict JSON codec and the file routines.
#pragma once

#include "base_names.h"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace murmelo::config {

std::string default_mini_position();

struct UserConfig {
    float threshold = 70.0f;
    std::string selected_mic = "default";
    bool mini_mode_default = false;
    bool sound_alerts = false;
    std::string mini_position = default_mini_position();
    std::optional<double> window_x;
    std::optional<double> window_y;

    bool operator==(const UserConfig&) const = default;
};

// Strict decoding: exact keys, unknown keys ignored, required threshold/selected_mic/mini_mode_default,
// null allowed only for the window position. Errors read like "missing field `selected_mic`".
Result<UserConfig> decode(const nlohmann::json& value);
// As decode, from text: also rejects a repeated key and anything after the object.
Result<UserConfig> decode_text(std::string_view text);

// The file layout: one key per line, two-space indent, no line break after the closing brace.
Result<std::string> encode_file(const UserConfig& config);
// The same record as compact JSON text, for command answers.
Result<std::string> encode_compact(const UserConfig& config);

// <application-data folder>/murmelo/config.json; creates the murmelo folder on every call (errors ignored).
std::filesystem::path config_path();

// Never fails: a missing, unreadable or undecodable file yields the defaults.
UserConfig get_config();

// Removes the temporary files that saves cut short (a crash, a kill) left beside config.json; anything
// else in the folder stays. Called at start, before this single instance saves anything.
void remove_unfinished_saves();

// Replaces the file atomically (temporary file in the same folder, then rename). A file that exists
// but may not be written answers the system's error and stays as it was.
Status save_config(const UserConfig& config);

} // namespace murmelo::config
