// Fuzzes the argument decoders of the host commands with the text a page sends over the bridge: every
// command either answers the contract's rejection or decoded values that hold what it promised.
#include "commands_args.h"
#include "fuzz_support.h"

#include <nlohmann/json.hpp>

using namespace murmelo;

// The input is parsed once and the same value goes through every decoder in turn. A refusal by one
// decoder does not end the run, so one input tests them all, and a broken promise aborts inside
// fuzz::require.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bridge parses arguments the same way: no exceptions, anything that is not JSON is refused.
    const nlohmann::json args = nlohmann::json::parse(fuzz::as_text(data, size), nullptr, false);
    // With exceptions off, a syntax error comes back as a discarded value. Valid JSON that is no
    // object, such as `[]` or `7`, goes on, so the decoders must refuse it themselves.
    if (args.is_discarded())
        return 0;
    // The backtick matters: it tells a refusal that names a key from the "invalid args for
    // command" text of invalid_call, which would fail these checks. rfind(prefix, 0) can match
    // only at position 0, so it tests how the text starts.
    const std::string prefix = "invalid args `";

    auto save = commands::decode_save_config(args);
    if (save.is_ok()) {
        fuzz::require(config::encode_file(save.value().config).is_ok(), "a saved config can be written");
    } else {
        fuzz::require(save.error().rfind(prefix, 0) == 0, "save_config refusals name the argument");
    }

    auto on_top = commands::decode_set_always_on_top(args);
    fuzz::require(on_top.is_ok() || on_top.error().rfind(prefix, 0) == 0,
                  "set_always_on_top refusals name the argument");

    auto mini = commands::decode_set_mini_mode(args);
    if (mini.is_ok()) {
        // is_object() comes first because indexing any other JSON value with a key throws.
        fuzz::require(args.is_object() && args["active"].is_boolean(), "set_mini_mode needs `active`");
    } else {
        fuzz::require(mini.error().rfind(prefix, 0) == 0, "set_mini_mode refusals name the argument");
    }

    auto tray = commands::decode_set_tray_state(args);
    if (tray.is_ok()) {
        const std::string& tip = tray.value().tooltip;
        fuzz::require(tip.find('<') == std::string::npos && tip.find('\n') == std::string::npos,
                      "a tray tooltip is one line of plain text");
        // The colour is checked for the Metering look alone; with another look any colour passes,
        // even an empty one.
        fuzz::require(tray.value().look != commands::TrayLook::Metering || tray.value().color.size() == 7,
                      "a metering look has a colour");
    } else {
        fuzz::require(tray.error().rfind(prefix, 0) == 0, "set_tray_state refusals name the argument");
    }

    auto texts = commands::decode_set_host_texts(args);
    if (texts.is_ok()) {
        const auto& t = texts.value();
        for (const std::string* line : {&t.open, &t.mini_mode, &t.quit, &t.window_stopped, &t.reload})
            fuzz::require(!line->empty() && line->find('\n') == std::string::npos, "a host text is one line");
        fuzz::require(t.window_stopped.find("%1") != std::string::npos,
                      "the message has a place for the name");
    } else {
        fuzz::require(texts.error().rfind(prefix, 0) == 0, "set_host_texts refusals name the argument");
    }

    // The microphone's commands: a decoded channel is one the page passed, and "default" is no source id.
    const auto passed_channel = [&args](double id) {
        // args is const, so a subscript cannot add an absent key; each contains() must come before
        // the subscript that relies on it. With {"channel": {"__channel": 7}} only a decoded 7
        // passes, and an id made up for a missing channel fails.
        return args.is_object() && args.contains("channel") && args["channel"].is_object() &&
               args["channel"].contains("__channel") && args["channel"]["__channel"].is_number() &&
               args["channel"]["__channel"].get<double>() == id;
    };
    auto capture = commands::decode_capture_start(args);
    if (capture.is_ok()) {
        fuzz::require(passed_channel(capture.value().channel), "capture_start streams to the page's channel");
        fuzz::require(capture.value().source_id != "default", "the default input has no source id");
    } else {
        fuzz::require(capture.error().rfind(prefix, 0) == 0, "capture_start refusals name the argument");
    }
    // Both decoders run while the braced list is built, before the first check, and they must
    // return the same type for the list to compile.
    for (auto watch : {commands::decode_watch_microphones(args), commands::decode_watch_mic_use(args)}) {
        if (watch.is_ok())
            fuzz::require(passed_channel(watch.value().channel), "a watch streams to the page's channel");
        else
            fuzz::require(watch.error().rfind(prefix, 0) == 0, "watch refusals name the argument");
    }
    // Zero is what libFuzzer expects of a completed run; failures are reported by the abort, not
    // by this value.
    return 0;
}
