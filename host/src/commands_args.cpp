// Argument decoding of the four host commands.
#include "commands_args.h"

#include "error_text.h"
#include "json_text.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace murmelo::commands {

using base::error_text::invalid_args;
using base::error_text::missing_key;
using nlohmann::json;

namespace {

// Turns the JSON arguments of a command into a typed struct, or into the rejection text the UI
// receives. The helpers throw ArgError with the finished text, which ends decoding at the first
// failure, and each public decoder catches it and returns it as a failed Result. Callers therefore
// handle one error channel and never see ArgError.
struct ArgError {
    std::string text;
};

// The value of KEY; arguments that are not an object hold no keys.
const json* lookup(const json& args, const char* key) {
    if (!args.is_object())
        return nullptr;
    auto it = args.find(key);
    // The pointer refers into the caller's arguments, so it is valid only as long as they are.
    return it == args.end() ? nullptr : &*it;
}

// Arguments that are not an object are reported like an object without the key. A key holding null
// counts as present and is left to the type check.
const json& required(const json& args, const char* command, const char* key) {
    if (const json* v = lookup(args, key))
        return *v;
    throw ArgError{missing_key(key, command)};
}

// There is no conversion: 1 and "true" are both rejected.
bool boolean(const json& v, const char* command, const char* key) {
    if (!v.is_boolean())
        throw ArgError{invalid_args(key, command, json_text::invalid_type(v, "a boolean"))};
    return v.get<bool>();
}

} // namespace

Result<SaveConfigArgs> decode_save_config(const json& args) {
    const char* command = "save_config";
    try {
        // The config decoder names only the field at fault; invalid_args adds the argument and the
        // command around that text.
        auto decoded = config::decode(required(args, command, "config"));
        if (!decoded.is_ok())
            return Result<SaveConfigArgs>::fail(invalid_args("config", command, decoded.error()));
        return SaveConfigArgs{decoded.value()};
    } catch (const ArgError& e) {
        return Result<SaveConfigArgs>::fail(e.text);
    }
}

Result<SetAlwaysOnTopArgs> decode_set_always_on_top(const json& args) {
    const char* command = "set_always_on_top";
    try {
        return SetAlwaysOnTopArgs{boolean(required(args, command, "value"), command, "value")};
    } catch (const ArgError& e) {
        return Result<SetAlwaysOnTopArgs>::fail(e.text);
    }
}

Result<SetMiniModeArgs> decode_set_mini_mode(const json& args) {
    const char* command = "set_mini_mode";
    try {
        SetMiniModeArgs out;
        // Decoded first, so a missing "active" is the answer even when "position" is wrong too.
        out.active = boolean(required(args, command, "active"), command, "active");
        // Null and a missing key both leave the optional empty.
        // {"active":true,"position":null,"height":48} gives true, no position and 48.0, since
        // integers count as numbers.
        if (const json* v = lookup(args, "position"); v && !v->is_null()) {
            if (!v->is_string())
                throw ArgError{invalid_args("position", command, json_text::invalid_type(*v, "a string"))};
            out.position = v->get<std::string>();
        }
        if (const json* v = lookup(args, "height"); v && !v->is_null()) {
            if (!v->is_number())
                throw ArgError{invalid_args("height", command, json_text::invalid_type(*v, "f64"))};
            out.height = v->get<double>();
        }
        return out;
    } catch (const ArgError& e) {
        return Result<SetMiniModeArgs>::fail(e.text);
    }
}

} // namespace murmelo::commands
