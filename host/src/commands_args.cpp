// Argument decoding of the host commands.
#include "commands_args.h"

#include "channel_arg.h"
#include "error_text.h"
#include "json_text.h"

#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>

namespace murmelo::commands {

using base::error_text::invalid_args;
using base::error_text::missing_key;
using nlohmann::json;

namespace {

// Turns the JSON arguments of the page's commands into typed structs or a rejection text. Small
// helpers fetch a key and check its type, and throw an ArgError that already holds the finished
// text; the decoders catch it and return it as a failed Result, so it does not reach their
// callers. The first failed check ends the decoding, which makes the order of the statements in a
// decoder part of its behaviour: it decides which message the page gets when several arguments are
// wrong.
struct ArgError {
    std::string text;
};

// The value of KEY; arguments that are not an object hold no keys.
const json* lookup(const json& args, const char* key) {
    if (!args.is_object())
        return nullptr;
    auto it = args.find(key);
    // The pointer leads into args and is valid only as long as args is. A key that holds null is
    // found, so callers decide what null means.
    return it == args.end() ? nullptr : &*it;
}

// The reference also leads into args. An explicit null counts as present and is refused by the
// type check that follows, not as a missing key.
const json& required(const json& args, const char* command, const char* key) {
    if (const json* v = lookup(args, key))
        return *v;
    throw ArgError{missing_key(key, command)};
}

// Nothing is converted: 1 and "true" are refused.
bool boolean(const json& v, const char* command, const char* key) {
    if (!v.is_boolean())
        throw ArgError{invalid_args(key, command, json_text::invalid_type(v, "a boolean"))};
    return v.get<bool>();
}

std::string text(const json& v, const char* command, const char* key) {
    if (!v.is_string())
        throw ArgError{invalid_args(key, command, json_text::invalid_type(v, "a string"))};
    return v.get<std::string>();
}

double channel(const json& v, const char* command, const char* key) {
    // What counts as a channel is decided by channel_id alone; an empty result becomes the type
    // error.
    const std::optional<double> id = base::channel_id(v);
    if (!id)
        throw ArgError{invalid_args(key, command, json_text::invalid_type(v, "a channel"))};
    return *id;
}

// The command name is a parameter so that commands of the same shape share the decoding but are
// named correctly in the rejection.
Result<WatchArgs> decode_watch(const json& args, const char* command) {
    try {
        return WatchArgs{channel(required(args, command, "channel"), command, "channel")};
    } catch (const ArgError& e) {
        return Result<WatchArgs>::fail(e.text);
    }
}

} // namespace

Result<SaveConfigArgs> decode_save_config(const json& args) {
    const char* command = "save_config";
    try {
        // The config decoder reports through a Result and does not throw ArgError, so its text is
        // wrapped here to name the key and the command.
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
        out.active = boolean(required(args, command, "active"), command, "active");
        // No key and an explicit null mean the same and leave the optional empty. The text itself
        // is not compared with known positions here.
        if (const json* v = lookup(args, "position"); v && !v->is_null()) {
            if (!v->is_string())
                throw ArgError{invalid_args("position", command, json_text::invalid_type(*v, "a string"))};
            out.position = v->get<std::string>();
        }
        if (const json* v = lookup(args, "height"); v && !v->is_null()) {
            // Whole numbers pass too: 48 is read as 48.0. The range is not checked here.
            if (!v->is_number())
                throw ArgError{invalid_args("height", command, json_text::invalid_type(*v, "f64"))};
            out.height = v->get<double>();
        }
        return out;
    } catch (const ArgError& e) {
        return Result<SetMiniModeArgs>::fail(e.text);
    }
}

Result<SetAutostartArgs> decode_set_autostart(const json& args) {
    const char* command = "set_autostart";
    try {
        return SetAutostartArgs{boolean(required(args, command, "enabled"), command, "enabled")};
    } catch (const ArgError& e) {
        return Result<SetAutostartArgs>::fail(e.text);
    }
}

Result<SetTrayStateArgs> decode_set_tray_state(const json& args) {
    const char* command = "set_tray_state";
    // Compared exactly, case included: "GOOD" passes and "good" does not.
    static const std::array<const char*, 5> zones = {"SILENT", "QUIET", "GOOD", "LOUD", "TOO_LOUD"};
    try {
        SetTrayStateArgs out;
        const std::string look = text(required(args, command, "look"), command, "look");
        if (look == "idle")
            out.look = TrayLook::Idle;
        else if (look == "paused")
            out.look = TrayLook::Paused;
        else if (look == "metering")
            out.look = TrayLook::Metering;
        else
            throw ArgError{invalid_args("look", command, "expected idle, paused or metering")};
        // Zone and colour are read only for this look. With idle or paused they stay empty, even
        // if the page sends them.
        if (out.look == TrayLook::Metering) {
            out.zone = text(required(args, command, "zone"), command, "zone");
            if (std::find(zones.begin(), zones.end(), out.zone) == zones.end())
                throw ArgError{invalid_args("zone", command, "unknown zone")};
            out.color = text(required(args, command, "color"), command, "color");
            // The match has to cover the whole text: "#1a2B3c" passes, while "#1a2B3" and
            // "#1a2B3cff" are refused.
            static const std::regex hex("#[0-9a-fA-F]{6}");
            if (!std::regex_match(out.color, hex))
                throw ArgError{invalid_args("color", command, "expected a colour as #rrggbb")};
        }
        // Needed for all three looks, but it may be empty.
        out.tooltip = text(required(args, command, "tooltip"), command, "tooltip");
        const QString tip = QString::fromStdString(out.tooltip);
        // QString counts UTF-16 units, and a character beyond the basic plane takes two: 60 such
        // characters make 120 and pass, 61 make 122 and are refused.
        if (static_cast<std::size_t>(tip.size()) > kTooltipMaxLength)
            throw ArgError{invalid_args("tooltip", command, "longer than 120 characters")};
        // One line of plain text: a line break or other control character has no place in a tooltip, and
        // the system's tooltip would read a "<" as the start of markup.
        for (QChar c : tip) {
            // Line breaks and tabs are control characters. The format category covers invisible
            // ones such as direction marks, and also the zero-width joiner, so an emoji joined
            // with it is refused.
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                throw ArgError{invalid_args("tooltip", command, "holds a control character")};
            if (c == u'<')
                throw ArgError{invalid_args("tooltip", command, "holds a \"<\"")};
        }
        return out;
    } catch (const ArgError& e) {
        return Result<SetTrayStateArgs>::fail(e.text);
    }
}

Result<SetHostTextsArgs> decode_set_host_texts(const json& args) {
    const char* command = "set_host_texts";
    // One line of plain text each, as a menu item or a message line shows it.
    auto line = [&](const char* key) {
        std::string out = text(required(args, command, key), command, key);
        const QString t = QString::fromStdString(out);
        // Trimmed only for this test: a text of nothing but spaces is refused, while an accepted
        // one keeps its outer spaces.
        if (t.trimmed().isEmpty())
            throw ArgError{invalid_args(key, command, "empty")};
        if (static_cast<std::size_t>(t.size()) > kHostTextMaxLength)
            throw ArgError{invalid_args(key, command, "longer than 200 characters")};
        for (QChar c : t)
            if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                throw ArgError{invalid_args(key, command, "holds a control character")};
        return out;
    };
    try {
        SetHostTextsArgs out;
        // These lines run in the order of the contract. A wrong marker in window_stopped, for
        // example, is answered before a missing reload is noticed.
        out.open = line("open");
        out.mini_mode = line("mini_mode");
        out.quit = line("quit");
        out.window_stopped = line("window_stopped");
        // The name goes in through QString::arg, which fills the lowest-numbered marker: exactly one "%1"
        // and no other, or a text would lose its name or show a marker.
        static const std::regex marker("%[0-9]");
        const auto& w = out.window_stopped;
        const auto markers =
            std::distance(std::sregex_iterator(w.begin(), w.end(), marker), std::sregex_iterator());
        // The count catches a second marker and the search a wrong one: "%1 and %2" has two
        // markers, and "%2 stopped" has one but no "%1", so both are refused.
        if (markers != 1 || w.find("%1") == std::string::npos || w.find("%1") != w.rfind("%1"))
            throw ArgError{invalid_args("window_stopped", command, "expected one \"%1\" for the name")};
        out.reload = line("reload");
        out.language = text(required(args, command, "language"), command, "language");
        static const std::regex tag("[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8}){0,4}");
        // "zh-CN" matches as two letters and one further part. "zh_CN" fails on the underscore,
        // and a tag with more than four parts after the first fails as well.
        if (!std::regex_match(out.language, tag))
            throw ArgError{invalid_args("language", command, "expected a language tag such as zh-CN")};
        return out;
    } catch (const ArgError& e) {
        return Result<SetHostTextsArgs>::fail(e.text);
    }
}

Result<CaptureStartArgs> decode_capture_start(const json& args) {
    const char* command = "capture_start";
    try {
        CaptureStartArgs out;
        // Unlike position and height in set_mini_mode, an explicit null is refused here: only a
        // missing key stands for the default input.
        if (const json* v = lookup(args, "device_id"))
            out.source_id = text(*v, command, "device_id");
        if (out.source_id == "default")
            out.source_id.clear();
        out.channel = channel(required(args, command, "channel"), command, "channel");
        return out;
    } catch (const ArgError& e) {
        return Result<CaptureStartArgs>::fail(e.text);
    }
}

Result<WatchArgs> decode_watch_microphones(const json& args) {
    return decode_watch(args, "watch_microphones");
}

Result<WatchArgs> decode_watch_mic_use(const json& args) {
    return decode_watch(args, "watch_mic_use");
}

} // namespace murmelo::commands
