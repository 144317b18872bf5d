// Argument decoding of the host commands: every rejection text of the contract, and what is accepted.
#include "commands_args.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
namespace commands = murmelo::commands;

// Parses small JSON arguments, hands them to the decoder of one command and checks either the
// decoded fields or the exact rejection text. A decoder answers with a result that holds a value
// or an error, and the errors share one form: the argument at fault, the command, then the reason.
// Rejections are kept in tables, where a row names its input and the full message expected. The
// tests share no state, so they can run in any order.
TEST(CommandArgs, RejectionTexts) {
    struct Case {
        // Picks the decoder in the loop below. A name other than save_config or set_always_on_top
        // ends up at decode_set_mini_mode, so rows for another command need a branch of their own.
        const char* command;
        const char* args;
        const char* error;
    };
    // A key missing from the arguments and a field missing inside config are worded differently:
    // "missing required key" for the first, "missing field" for the second, though both name
    // `config` as the argument at fault. A null for `active` counts as a wrong type, not as a
    // missing key.
    const Case cases[] = {
        {"save_config", "{}",
         "invalid args `config` for command `save_config`: command save_config missing required key config"},
        {"save_config", R"({"config":{"selected_mic":"d","mini_mode_default":false}})",
         "invalid args `config` for command `save_config`: missing field `threshold`"},
        {"save_config", R"({"config":{"threshold":55,"mini_mode_default":false}})",
         "invalid args `config` for command `save_config`: missing field `selected_mic`"},
        {"save_config", R"({"config":"x"})",
         "invalid args `config` for command `save_config`: invalid type: string \"x\", expected struct "
         "UserConfig"},
        {"set_always_on_top", "{}",
         "invalid args `value` for command `set_always_on_top`: command set_always_on_top missing required "
         "key "
         "value"},
        {"set_always_on_top", R"({"value":1})",
         "invalid args `value` for command `set_always_on_top`: invalid type: integer `1`, expected a "
         "boolean"},
        {"set_mini_mode", R"({"position":"top-left"})",
         "invalid args `active` for command `set_mini_mode`: command set_mini_mode missing required key "
         "active"},
        {"set_mini_mode", R"({"active":null})",
         "invalid args `active` for command `set_mini_mode`: invalid type: null, expected a boolean"},
        {"set_mini_mode", R"({"active":true,"position":5})",
         "invalid args `position` for command `set_mini_mode`: invalid type: integer `5`, expected a string"},
        {"set_mini_mode", R"({"active":true,"height":"84"})",
         "invalid args `height` for command `set_mini_mode`: invalid type: string \"84\", expected f64"},
    };
    for (const auto& c : cases) {
        // The text has to be well-formed JSON, since json::parse throws on anything else and the
        // remaining rows would not run.
        json args = json::parse(c.args);
        std::string cmd = c.command;
        // The error is read without asking is_ok first, so this table is only for arguments that
        // must be refused.
        std::string error = cmd == "save_config"         ? commands::decode_save_config(args).error()
                            : cmd == "set_always_on_top" ? commands::decode_set_always_on_top(args).error()
                                                         : commands::decode_set_mini_mode(args).error();
        EXPECT_EQ(error, c.error) << c.args;
    }
}

TEST(CommandArgs, SaveConfigTakesDefaultsForMissingOptionalKeys) {
    auto r = commands::decode_save_config(
        json::parse(R"({"config":{"threshold":55,"selected_mic":"default","mini_mode_default":false}})"));
    ASSERT_TRUE(r.is_ok());
    // The JSON holds the integer 55, which a float represents exactly, so plain equality is
    // enough.
    EXPECT_EQ(r.value().config.threshold, 55.0f);
    EXPECT_FALSE(r.value().config.sound_alerts);
    EXPECT_EQ(r.value().config.mini_position, "top-right");
    // An absent position has to stay empty and not become 0: remember_moves takes a coordinate
    // that is set for a remembered place, and uses the manifest's position only when one is
    // missing.
    EXPECT_FALSE(r.value().config.window_x);
}

TEST(CommandArgs, MiniModeOptionalKeysMayBeAbsentOrNull) {
    auto r = commands::decode_set_mini_mode(json::parse(R"({"active":true})"));
    ASSERT_TRUE(r.is_ok());
    EXPECT_TRUE(r.value().active);
    EXPECT_FALSE(r.value().position);
    EXPECT_FALSE(r.value().height);
    // A null position reads the same as an absent one, unlike a null `active`, which is refused.
    // The unknown key `x` does no harm.
    r = commands::decode_set_mini_mode(
        json::parse(R"({"active":false,"position":null,"height":null,"x":1})"));
    ASSERT_TRUE(r.is_ok());
    EXPECT_FALSE(r.value().position);
    // The integer 84 is accepted for the height and compares equal to 84.0, while the string "84"
    // is refused in RejectionTexts.
    r = commands::decode_set_mini_mode(json::parse(R"({"active":true,"position":"top-left","height":84})"));
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(r.value().position, "top-left");
    EXPECT_EQ(r.value().height, 84.0);
    EXPECT_TRUE(commands::decode_set_always_on_top(json::parse(R"({"value":true})")).value().value);
}

TEST(CommandArgs, TrayStateAndAutostart) {
    using commands::TrayLook;
    EXPECT_TRUE(commands::decode_set_autostart(json::parse(R"({"enabled":true})")).value().enabled);
    EXPECT_EQ(commands::decode_set_autostart(json::parse(R"({"enabled":"yes"})")).error(),
              "invalid args `enabled` for command `set_autostart`: invalid type: string \"yes\", expected a "
              "boolean");

    // Metering is the look that carries a zone and a colour. The tooltip's middle dots are outside
    // ASCII, so this also shows that the tooltip is not limited to ASCII.
    auto metering = commands::decode_set_tray_state(json::parse(
        R"({"look":"metering","zone":"TOO_LOUD","color":"#ff1744","tooltip":"TOO LOUD · 1:02:03 · limit 55"})"));
    ASSERT_TRUE(metering.is_ok());
    EXPECT_EQ(metering.value().look, TrayLook::Metering);
    EXPECT_EQ(metering.value().zone, "TOO_LOUD");
    EXPECT_EQ(metering.value().color, "#ff1744");
    // Idle and paused need no zone; a zone sent along is ignored.
    EXPECT_EQ(commands::decode_set_tray_state(json::parse(R"({"look":"paused","tooltip":"En pausa · 0:05"})"))
                  .value()
                  .look,
              TrayLook::Paused);
    // Exactly as long as allowed, so it must pass; the table below adds one more letter and
    // expects the refusal, whose text writes the limit out as 120.
    const std::string max_tip(commands::kTooltipMaxLength, 'a');
    EXPECT_TRUE(commands::decode_set_tray_state(json{{"look", "idle"}, {"tooltip", max_tip}}).is_ok());

    struct Case {
        // Held as a JSON value rather than text, so that one row can be built from max_tip.
        json args;
        const char* error;
    };
    const std::string prefix = "invalid args ";
    const Case cases[] = {
        {json::parse(R"({"tooltip":"x"})"),
         "`look` for command `set_tray_state`: command set_tray_state missing "
         "required key look"},
        {json::parse(R"({"look":"loud","tooltip":"x"})"),
         "`look` for command `set_tray_state`: expected idle, paused or metering"},
        {json::parse(R"({"look":"metering","color":"#ffffff","tooltip":"x"})"),
         "`zone` for command `set_tray_state`: command set_tray_state missing required key zone"},
        {json::parse(R"({"look":"metering","zone":"good","color":"#ffffff","tooltip":"x"})"),
         "`zone` for command `set_tray_state`: unknown zone"},
        {json::parse(R"({"look":"metering","zone":"GOOD","color":"red","tooltip":"x"})"),
         "`color` for command `set_tray_state`: expected a colour as #rrggbb"},
        {json::parse(R"({"look":"metering","zone":"GOOD","color":"#76ff03;x","tooltip":"x"})"),
         "`color` for command `set_tray_state`: expected a colour as #rrggbb"},
        {json::parse(R"({"look":"idle"})"),
         "`tooltip` for command `set_tray_state`: command set_tray_state missing required key tooltip"},
        {json::parse(R"({"look":"idle","tooltip":7})"),
         "`tooltip` for command `set_tray_state`: invalid type: integer `7`, expected a string"},
        {json{{"look", "idle"}, {"tooltip", max_tip + "a"}},
         "`tooltip` for command `set_tray_state`: longer than 120 characters"},
        {json::parse(R"({"look":"idle","tooltip":"GOOD\nsecond line"})"),
         "`tooltip` for command `set_tray_state`: holds a control character"},
        {json::parse(R"({"look":"idle","tooltip":"GOOD \u202e12:34"})"),
         "`tooltip` for command `set_tray_state`: holds a control character"},
        {json::parse(R"({"look":"idle","tooltip":"<img src=x>"})"),
         "`tooltip` for command `set_tray_state`: holds a \"<\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commands::decode_set_tray_state(c.args).error(), prefix + c.error) << c.args.dump();
}

TEST(CommandArgs, MicrophoneCommands) {
    // The system's default input is "default" on the wire and no id at all to the back ends.
    struct Accepted {
        const char* args;
        const char* source;
    };
    // An absent device_id and "default" both give an empty source id; another id is passed on
    // unchanged, and the extra key `x` is ignored.
    const Accepted accepted[] = {
        {R"({"device_id":"default","channel":{"__channel":3}})", ""},
        {R"({"channel":{"__channel":3}})", ""},
        {R"({"device_id":"alsa_input.usb-mic.mono","channel":{"__channel":3},"x":1})",
         "alsa_input.usb-mic.mono"},
    };
    for (const auto& c : accepted) {
        auto r = commands::decode_capture_start(json::parse(c.args));
        ASSERT_TRUE(r.is_ok()) << c.args << ": " << r.error();
        EXPECT_EQ(r.value().source_id, c.source) << c.args;
        EXPECT_EQ(r.value().channel, 3) << c.args;
    }
    // The channel travels as an object holding its number under `__channel`, and the two watch
    // commands decode it the same way as capture_start.
    EXPECT_EQ(
        commands::decode_watch_microphones(json::parse(R"({"channel":{"__channel":7}})")).value().channel, 7);
    EXPECT_EQ(commands::decode_watch_mic_use(json::parse(R"({"channel":{"__channel":8}})")).value().channel,
              8);

    struct Rejected {
        const char* command;
        const char* args;
        const char* error;
    };
    // Here device_id may be left out but not be null, unlike the optional keys of set_mini_mode. A
    // bare number is no channel, and an object whose number is a string is reported as a map. An
    // array in place of the arguments is answered as a missing key.
    const Rejected rejected[] = {
        {"capture_start", R"({"device_id":"default"})",
         "invalid args `channel` for command `capture_start`: command capture_start missing required key "
         "channel"},
        {"capture_start", R"({"device_id":5,"channel":{"__channel":3}})",
         "invalid args `device_id` for command `capture_start`: invalid type: integer `5`, expected a "
         "string"},
        {"capture_start", R"({"device_id":null,"channel":{"__channel":3}})",
         "invalid args `device_id` for command `capture_start`: invalid type: null, expected a string"},
        {"capture_start", R"({"channel":3})",
         "invalid args `channel` for command `capture_start`: invalid type: integer `3`, expected a channel"},
        {"capture_start", R"({"channel":{"__channel":"3"}})",
         "invalid args `channel` for command `capture_start`: invalid type: map, expected a channel"},
        {"capture_start", "[]",
         "invalid args `channel` for command `capture_start`: command capture_start missing required key "
         "channel"},
        {"watch_microphones", "{}",
         "invalid args `channel` for command `watch_microphones`: command watch_microphones missing required "
         "key channel"},
        {"watch_mic_use", R"({"channel":null})",
         "invalid args `channel` for command `watch_mic_use`: invalid type: null, expected a channel"},
    };
    for (const auto& c : rejected) {
        const json args = json::parse(c.args);
        const std::string cmd = c.command;
        // A command name that is neither of the first two goes to decode_watch_mic_use, so a new
        // command in the table needs its own branch.
        const std::string error = cmd == "capture_start" ? commands::decode_capture_start(args).error()
                                  : cmd == "watch_microphones"
                                      ? commands::decode_watch_microphones(args).error()
                                      : commands::decode_watch_mic_use(args).error();
        // The command is printed too, because arguments such as {} do not tell which row failed.
        EXPECT_EQ(error, c.error) << c.command << " " << c.args;
    }
}
