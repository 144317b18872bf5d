/*
 * Checks the rule that decides whether a recording stream means another app is using the
 * microphone. Each case starts from one stream that counts and changes a single property, so a
 * wrong answer points at that property alone.
 */
#include "mic_use.h"

#include <gtest/gtest.h>

namespace {

using audio::RecordingStream;

TEST(MicUseRules, CountsOnlyAnotherAppsLiveMicrophoneStream) {
    // The app id is set before the change runs, so a case can clear or replace it. The other
    // fields keep their defaults, which must describe a live microphone stream: the first case
    // changes nothing and has to count.
    const auto with = [](auto change) {
        RecordingStream s;
        s.app_id = "com.discordapp.Discord";
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        RecordingStream stream;
        bool counts;
    };
    const Case cases[] = {
        {"another app's stream on a microphone", with([](RecordingStream&) {}), true},
        {"an app that gives no id", with([](RecordingStream& s) { s.app_id.clear(); }), true},
        {"our own capture", with([](RecordingStream& s) { s.own = true; }), false},
        {"a corked stream", with([](RecordingStream& s) { s.corked = true; }), false},
        {"a stream on an output's monitor", with([](RecordingStream& s) { s.on_monitor = true; }), false},
        {"a peak meter marked by the service", with([](RecordingStream& s) { s.marked_monitor = true; }),
         false},
        {"a loopback of the service's own", with([](RecordingStream& s) { s.from_module = true; }), false},
        {"pavucontrol's meters", with([](RecordingStream& s) { s.app_id = "org.PulseAudio.pavucontrol"; }),
         false},
        {"GNOME's volume control", with([](RecordingStream& s) { s.app_id = "org.gnome.VolumeControl"; }),
         false},
        {"KMix", with([](RecordingStream& s) { s.app_id = "org.kde.kmixd"; }), false},
        {"Plasma's applet", with([](RecordingStream& s) { s.app_id = "org.kde.plasma-pa"; }), false},
    };
    // The case's description is printed on failure, as the stream itself would not say which rule
    // broke.
    for (const Case& c : cases)
        EXPECT_EQ(audio::counts_as_mic_use(c.stream), c.counts) << c.what;
}

} // namespace
