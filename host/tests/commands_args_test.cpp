// Argument decoding of the host commands: every rejection text of the contract, and what is accepted.
#include "commands_args.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
namespace commands = murmelo::commands;

TEST(CommandArgs, RejectionTexts) {
    struct Case {
        const char* command;
        const char* args;
        const char* error;
    };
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
        json args = json::parse(c.args);
        std::string cmd = c.command;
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
    EXPECT_EQ(r.value().config.threshold, 55.0f);
    EXPECT_FALSE(r.value().config.sound_alerts);
    EXPECT_EQ(r.value().config.mini_position, "top-right");
    EXPECT_FALSE(r.value().config.window_x);
}

TEST(CommandArgs, MiniModeOptionalKeysMayBeAbsentOrNull) {
    auto r = commands::decode_set_mini_mode(json::parse(R"({"active":true})"));
    ASSERT_TRUE(r.is_ok());
    EXPECT_TRUE(r.value().active);
    EXPECT_FALSE(r.value().position);
    EXPECT_FALSE(r.value().height);
    r = commands::decode_set_mini_mode(
        json::parse(R"({"active":false,"position":null,"height":null,"x":1})"));
    ASSERT_TRUE(r.is_ok());
    EXPECT_FALSE(r.value().position);
    r = commands::decode_set_mini_mode(json::parse(R"({"active":true,"position":"top-left","height":84})"));
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(r.value().position, "top-left");
    EXPECT_EQ(r.value().height, 84.0);
    EXPECT_TRUE(commands::decode_set_always_on_top(json::parse(R"({"value":true})")).value().value);
}
