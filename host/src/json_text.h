// JSON helpers shared by the config codec and the command decoders: number text, strict parsing,
// and decoder messages in one consistent wording.
#pragma once

#include "base_names.h"

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace murmelo::json_text {

// Shortest text that reads back to the same value, always with a fraction or exponent (70 -> "70.0").
std::string format_number(float value);
std::string format_number(double value);

// A JSON string literal with the standard escapes.
std::string quote(const std::string& text);

// Parses one JSON value; anything but white space after it is an error, and so is a key that
// appears twice in the top-level object.
Result<nlohmann::json> parse_strict(std::string_view text);

// "string \"abc\"", "integer `5`", "boolean `true`", "null", "sequence", "map" ...
std::string describe(const nlohmann::json& value);

// "invalid type: <describe(value)>, expected <expected>"
std::string invalid_type(const nlohmann::json& value, std::string_view expected);

} // namespace murmelo::json_text
