// The page's record of the mini bar: what decodes, what is refused, and the clock and spoken texts.
#include "mini_bar/bar_state.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using murmelo::mini_bar::decode_bar_state;
using nlohmann::json;

// A key the decoder does not know is ignored, not refused, so the page can send more than the host
// reads.
TEST(MiniBarState, DecodesTheRecordThePageSends) {
    // The raw string needs its own delimiter: the text for expand contains a closing bracket
    // followed by a quote, which would end a plain raw string early.
    const auto decoded = decode_bar_state(json::parse(R"json({
        "zone": "TOO_LOUD", "tier": 3, "isActive": true, "isPaused": false, "sessionSeconds": 247, "level": 0,
        "badge": "NO MIC", "badgeTooltip": "No microphone was found.", "badgeTone": "alert",
        "sponsor": {"brand": "Calm Voice", "title": "Keep your volume steady"},
        "text": {"expand": "Zum Vergrößern klicken (Esc)", "start": "Starten", "stop": "Stopp", "pause": "Pause",
                 "resume": "Weiter", "visit": "Ansehen", "dismiss": "Ausblenden"},
        "unknown": 1})json"));
    ASSERT_TRUE(decoded.is_ok()) << decoded.error();
    const auto& s = decoded.value();
    EXPECT_EQ(s.zone, "TOO_LOUD");
    EXPECT_EQ(s.tier, 3);
    EXPECT_EQ(s.badge, "NO MIC");
    EXPECT_EQ(s.badge_tooltip, "No microphone was found.");
    EXPECT_EQ(s.badge_tone, murmelo::mini_bar::BarState::Tone::Alert);
    EXPECT_TRUE(s.active);
    EXPECT_EQ(s.seconds, 247);
    // Stops the test here if there is no sponsor, because the next lines look inside the optional.
    ASSERT_TRUE(s.sponsor.has_value());
    EXPECT_EQ(s.sponsor->brand, "Calm Voice");
    EXPECT_EQ(s.text.expand, "Zum Vergrößern klicken (Esc)");
    EXPECT_EQ(s.text.resume, "Weiter");
}

// Each record holds one wrong value and leaves out the rest. Absent fields are no error in
// themselves, as the record with only a null sponsor decodes.
TEST(MiniBarState, RefusesWhatCannotBeDrawn) {
    const struct {
        const char* record;
        const char* error;
    } cases[] = {
        {R"([])", "expected an object"},
        {R"({"zone": "LOUDEST"})", "unknown zone"},
        {R"({"zone": 3})", "zone must be a text"},
        {R"({"tier": 4})", "tier must be a number from 0 to 3"},
        {R"({"level": -1})", "level must be a number"},
        {R"({"isActive": "yes"})", "isActive must be true or false"},
        {R"({"sponsor": "x"})", "sponsor must be an object or null"},
        {R"({"text": {"start": 1}})", "start must be a text"},
        {R"({"badgeTone": "red"})", "badgeTone must be zone, notice or alert"},
    };
    for (const auto& c : cases) {
        const auto decoded = decode_bar_state(json::parse(c.record));
        ASSERT_FALSE(decoded.is_ok()) << c.record;
        // Looks for the expected words anywhere in the error, so the decoder may add detail around
        // them.
        EXPECT_NE(decoded.error().find(c.error), std::string::npos) << c.record << ": " << decoded.error();
    }
    // A text longer than any the bar shows is refused, not cut.
    EXPECT_FALSE(decode_bar_state(json{{"badge", std::string(401, 'A')}}).is_ok());
    // A null sponsor is no sponsor.
    EXPECT_FALSE(decode_bar_state(json{{"sponsor", nullptr}}).value().sponsor.has_value());
}

// Minutes do not roll over into hours: 3725 seconds are 62 × 60 + 5, shown as 62:05. Seconds are
// padded to two digits, minutes are not.
TEST(MiniBarState, ClockAndSpokenState) {
    EXPECT_EQ(murmelo::mini_bar::mini_clock(0), "0:00");
    EXPECT_EQ(murmelo::mini_bar::mini_clock(247), "4:07");
    EXPECT_EQ(murmelo::mini_bar::mini_clock(3725), "62:05");
    murmelo::mini_bar::BarState s;
    s.badge = "GOOD";
    // With the seconds still at zero the spoken text is the badge alone; the clock is added once
    // there is time to tell.
    EXPECT_EQ(murmelo::mini_bar::spoken_state(s), "GOOD");
    s.seconds = 247;
    EXPECT_EQ(murmelo::mini_bar::spoken_state(s), "GOOD, 4:07");
}
