// JSON helpers shared by the config codec and the command decoders.
#include "json_text.h"

#include <charconv>
#include <cmath>
#include <set>
#include <vector>

namespace murmelo::json_text {

namespace {

// Without a precision argument std::to_chars writes the shortest digits that read back to the same
// F, so the type matters: 0.1f gives "0.1", while the same value widened to double would give
// "0.10000000149011612".
template <class F> std::string format_shortest(F value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, ec == std::errc{} ? end : buf);
    // A whole number comes out bare, so 70 becomes "70" and gains ".0". The "e" spares exponents
    // such as "1e+20", and the "n" spares "inf" and "nan", which must not get a fraction.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

std::string format_number(float value) {
    return format_shortest(value);
}
std::string format_number(double value) {
    return format_shortest(value);
}

std::string quote(const std::string& text) {
    // Replacement keeps a stray byte from turning an encode into an exception; inputs come from parsed
    // JSON and are valid UTF-8 already.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Result<nlohmann::json> parse_strict(std::string_view text) {
    using nlohmann::json;
    // One set per object now open, so the stack's size is the object depth; arrays push nothing.
    // In {"a":1,"b":{"a":2}} the second "a" arrives at size 2 and is not compared with the first.
    std::vector<std::set<std::string>> keys;
    std::string duplicate;
    auto callback = [&](int /*depth*/, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start:
            keys.emplace_back();
            break;
        case json::parse_event_t::object_end:
            keys.pop_back();
            break;
        case json::parse_event_t::key:
            // Only the record's own keys matter; nested values are ignored as a whole.
            if (keys.size() == 1 && !keys.back().insert(parsed.get<std::string>()).second &&
                duplicate.empty())
                duplicate = parsed.get<std::string>();
            break;
        default:
            break;
        }
        // Returning false would drop the value from the result; the callback just observes.
        return true;
    };
    try {
        // Exceptions are on and comments are not skipped, so a comment in the text is a syntax
        // error. A repeated key does not stop the parse, so a syntax error later in the text is
        // reported instead of the duplicate.
        json value = json::parse(text.begin(), text.end(), callback, true, false);
        // The library accepts a repeated key silently and keeps a single value for it, so the
        // parsed result alone could not show the repetition.
        if (!duplicate.empty())
            return Result<json>::fail("duplicate field `" + duplicate + "`");
        return value;
    } catch (const json::exception& e) {
        return Result<json>::fail(e.what());
    }
}

std::string describe(const nlohmann::json& value) {
    using t = nlohmann::json::value_t;
    switch (value.type()) {
    case t::null:
        return "null";
    case t::boolean:
        return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case t::number_integer:
    case t::number_unsigned:
        return "integer `" + value.dump() + "`";
    case t::number_float:
        return "floating point `" + format_number(value.get<double>()) + "`";
    case t::string:
        return "string " + quote(value.get<std::string>());
    case t::array:
        return "sequence";
    case t::object:
        return "map";
    // Binary and discarded values end up here; parsing JSON text yields neither.
    default:
        return "value";
    }
}

std::string invalid_type(const nlohmann::json& value, std::string_view expected) {
    return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

} // namespace murmelo::json_text
