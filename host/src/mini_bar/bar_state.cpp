// The page's record of the mini bar's state, decoded and checked.
#include "bar_state.h"

#include "theme_colours.h"

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

namespace murmelo::mini_bar {

using base::Result;
using nlohmann::json;

namespace {

constexpr std::array<std::pair<const char*, std::uint32_t>, 5> kZones = {{
    {"SILENT", theme::zone_silent},
    {"QUIET", theme::zone_quiet},
    {"GOOD", theme::zone_good},
    {"LOUD", theme::zone_loud},
    {"TOO_LOUD", theme::zone_too_loud},
}};

bool known_zone(const std::string& name) {
    for (const auto& [zone, colour] : kZones)
        if (name == zone)
            return true;
    return false;
}

// Reads an optional text at `key` into `out`; false (and `error` set) when it is there but no short text.
bool text_at(const json& object, const char* key, std::string& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string()) {
        error = std::string("mini bar state: ") + key + " must be a text";
        return false;
    }
    const auto& value = it->get_ref<const std::string&>();
    if (value.size() > kTextMaxBytes) {
        error = std::string("mini bar state: ") + key + " is too long";
        return false;
    }
    out = value;
    return true;
}

bool bool_at(const json& object, const char* key, bool& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end())
        return true;
    if (!it->is_boolean()) {
        error = std::string("mini bar state: ") + key + " must be true or false";
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool number_at(const json& object, const char* key, double low, double high, double& out,
               std::string& error) {
    auto it = object.find(key);
    if (it == object.end())
        return true;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < low ||
        it->get<double>() > high) {
        error = std::string("mini bar state: ") + key + " must be a number from " + std::to_string(int(low)) +
                " to " + std::to_string(int(high));
        return false;
    }
    out = it->get<double>();
    return true;
}

} // namespace

std::uint32_t zone_colour(const std::string& zone) {
    for (const auto& [name, colour] : kZones)
        if (zone == name)
            return colour;
    return theme::zone_silent;
}

std::string mini_clock(int seconds) {
    seconds = std::max(0, seconds);
    const int s = seconds % 60;
    return std::to_string(seconds / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

std::string spoken_state(const BarState& state) {
    std::string said = state.badge;
    if (state.seconds > 0)
        said += ", " + mini_clock(state.seconds);
    return said;
}

Result<BarState> decode_bar_state(const json& record) {
    if (!record.is_object())
        return Result<BarState>::fail("mini bar state: expected an object");
    BarState s;
    std::string error;
    double tier = 0, seconds = 0;
    if (!text_at(record, "zone", s.zone, error) || !number_at(record, "tier", 0, 3, tier, error) ||
        !bool_at(record, "isActive", s.active, error) || !bool_at(record, "isPaused", s.paused, error) ||
        !number_at(record, "sessionSeconds", 0, 1e9, seconds, error) ||
        !number_at(record, "level", 0, 100, s.level, error) || !text_at(record, "badge", s.badge, error) ||
        !text_at(record, "badgeTooltip", s.badge_tooltip, error))
        return Result<BarState>::fail(error);
    std::string tone = "zone";
    if (!text_at(record, "badgeTone", tone, error))
        return Result<BarState>::fail(error);
    if (tone == "zone")
        s.badge_tone = BarState::Tone::Zone;
    else if (tone == "notice")
        s.badge_tone = BarState::Tone::Notice;
    else if (tone == "alert")
        s.badge_tone = BarState::Tone::Alert;
    else
        return Result<BarState>::fail("mini bar state: badgeTone must be zone, notice or alert");
    if (!known_zone(s.zone))
        return Result<BarState>::fail("mini bar state: unknown zone " + s.zone.substr(0, 20));
    s.tier = int(tier);
    s.seconds = int(seconds);
    if (auto it = record.find("sponsor"); it != record.end() && !it->is_null()) {
        if (!it->is_object())
            return Result<BarState>::fail("mini bar state: sponsor must be an object or null");
        Sponsor sponsor;
        if (!text_at(*it, "brand", sponsor.brand, error) || !text_at(*it, "title", sponsor.title, error))
            return Result<BarState>::fail(error);
        s.sponsor = std::move(sponsor);
    }
    if (auto it = record.find("text"); it != record.end()) {
        if (!it->is_object())
            return Result<BarState>::fail("mini bar state: text must be an object");
        BarTexts& t = s.text;
        if (!text_at(*it, "expand", t.expand, error) || !text_at(*it, "start", t.start, error) ||
            !text_at(*it, "stop", t.stop, error) || !text_at(*it, "pause", t.pause, error) ||
            !text_at(*it, "resume", t.resume, error) || !text_at(*it, "visit", t.visit, error) ||
            !text_at(*it, "dismiss", t.dismiss, error))
            return Result<BarState>::fail(error);
    }
    return s;
}

} // namespace murmelo::mini_bar
