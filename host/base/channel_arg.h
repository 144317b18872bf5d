// A channel as a document passes it among a call's arguments, {"__channel": ID}: the shell streams to it by
// its id, and the app's argument decoders, which know nothing of the shell, check for it.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace base {

// The channel's id, or nothing when `value` is no channel.
inline std::optional<double> channel_id(const nlohmann::json& value) {
    if (!value.is_object())
        return std::nullopt;
    auto it = value.find("__channel");
    if (it == value.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

} // namespace base
