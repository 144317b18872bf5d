// What the page decides about the mini bar, as one small record it sends whenever any of it changes: the
// zone, the tier, the session's state and clock, the sponsor to show and every text in the page's language.
// The host's own levels move the meter; nothing here changes per level.
#pragma once

#include "result.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace murmelo::mini_bar {

struct Sponsor {
    std::string brand;
    std::string title;
};

struct BarTexts {
    std::string expand = "Click to expand (Esc)";
    std::string start = "Start";
    std::string stop = "Stop";
    std::string pause = "Pause";
    std::string resume = "Resume";
    std::string visit = "Visit";
    std::string dismiss = "Dismiss";
};

struct BarState {
    // One of the five zone names, "SILENT" … "TOO_LOUD".
    std::string zone = "SILENT";
    int tier = 0;
    bool active = false;
    bool paused = false;
    int seconds = 0;
    // The store's level: what the fill shows while no capture runs (the host's levels drive it otherwise).
    double level = 0;
    // "PAUSED", the zone's name in the page's language, or the short word of a failure.
    std::string badge;
    // The full line behind the badge (a failure's error), empty for none.
    std::string badge_tooltip;
    // The badge's colour: the zone's; the secondary text's for the microphone's state (opening, silent); the
    // alert colour for a fault (no microphone, the microphone gone).
    enum class Tone { Zone, Notice, Alert } badge_tone = Tone::Zone;
    std::optional<Sponsor> sponsor;
    BarTexts text;

    bool operator==(const BarState&) const = default;
};

// The zone's colour (0xAARRGGBB) from the theme; an unknown name reads as SILENT's.
std::uint32_t zone_colour(const std::string& zone);

// The bar's clock: minutes without padding (247 → "4:07", 3725 → "62:05").
std::string mini_clock(int seconds);

// What a screen reader says for the bar's state: the badge and, when the clock runs, the time ("GOOD, 4:07").
std::string spoken_state(const BarState& state);

// Longest text accepted, in bytes (a sponsor's line and the error line need far fewer).
inline constexpr std::size_t kTextMaxBytes = 400;

// Decodes the page's record; unknown keys are ignored, a wrong type or an oversized text is an error.
base::Result<BarState> decode_bar_state(const nlohmann::json& record);

} // namespace murmelo::mini_bar
