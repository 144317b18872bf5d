// Argument decoding of the four host commands, with the rejection texts the UI contract fixes.
#pragma once

#include "base_names.h"
#include "config.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace murmelo::commands {

struct SaveConfigArgs {
    config::UserConfig config;
};

struct SetAlwaysOnTopArgs {
    bool value = false;
};

struct SetMiniModeArgs {
    bool active = false;
    std::optional<std::string> position;
    std::optional<double> height;
};

// Keys are decoded in the order the contract lists them; the first failure is the answer.
Result<SaveConfigArgs> decode_save_config(const nlohmann::json& args);
Result<SetAlwaysOnTopArgs> decode_set_always_on_top(const nlohmann::json& args);
Result<SetMiniModeArgs> decode_set_mini_mode(const nlohmann::json& args);

} // namespace murmelo::commands
