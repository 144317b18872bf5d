// Argument decoding of the host commands, with the rejection texts the UI contract fixes.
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

struct SetAutostartArgs {
    bool enabled = false;
};

// What the tray icon shows: nothing in particular, a paused session, or the zone of a running one.
enum class TrayLook { Idle, Paused, Metering };

struct SetTrayStateArgs {
    TrayLook look = TrayLook::Idle;
    // While metering: one of the five zone names and its colour as #rrggbb.
    std::string zone;
    std::string color;
    std::string tooltip;
};

// Longest tooltip accepted, in UTF-16 code units (a zone name, a clock and a limit need far fewer).
inline constexpr std::size_t kTooltipMaxLength = 120;

// The texts the host shows itself, in the page's language: the tray menu's items and the message shown when
// the window's document has failed twice, whose "%1" stands for the application's name.
struct SetHostTextsArgs {
    std::string open;
    std::string mini_mode;
    std::string quit;
    std::string window_stopped;
    std::string reload;
    // The language the texts are in (BCP 47, "zh-CN"), for the fonts that draw them.
    std::string language;
};

// Longest host text accepted, in UTF-16 code units: a menu item or a one-sentence message.
inline constexpr std::size_t kHostTextMaxLength = 200;

// The microphone's commands. A channel is held by its id, for the shell's Channel to stream to.
struct CaptureStartArgs {
    // The source's id; empty for the system's default input ("default" on the wire, or no key at all).
    std::string source_id;
    double channel = 0;
};

// watch_microphones and watch_mic_use: the channel their changes stream to.
struct WatchArgs {
    double channel = 0;
};

// Keys are decoded in the order the contract lists them; the first failure is the answer.
Result<SaveConfigArgs> decode_save_config(const nlohmann::json& args);
Result<SetAlwaysOnTopArgs> decode_set_always_on_top(const nlohmann::json& args);
Result<SetMiniModeArgs> decode_set_mini_mode(const nlohmann::json& args);
Result<SetAutostartArgs> decode_set_autostart(const nlohmann::json& args);
Result<SetTrayStateArgs> decode_set_tray_state(const nlohmann::json& args);
Result<SetHostTextsArgs> decode_set_host_texts(const nlohmann::json& args);
Result<CaptureStartArgs> decode_capture_start(const nlohmann::json& args);
Result<WatchArgs> decode_watch_microphones(const nlohmann::json& args);
Result<WatchArgs> decode_watch_mic_use(const nlohmann::json& args);

} // namespace murmelo::commands
