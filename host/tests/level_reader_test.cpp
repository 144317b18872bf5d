// The level reader: its schedule in the samples' own time, its two levels, and a recording's whole
// sequence against the definition.
#include "audio_test_support.h"
#include "level_reader.h"
#include "level_reference.h"
#include "wav_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Feeds interleaved samples in pieces of that many frames and gathers the reads in order. The
// reader keeps its state between calls, so a second call on the same reader continues the first.
// The piece must be above zero or the loop never ends.
std::vector<audio::LevelRead> read_all(audio::LevelReader& reader, const std::vector<float>& samples,
                                       std::size_t piece) {
    std::vector<audio::LevelRead> reads;
    const auto channels = static_cast<std::size_t>(reader.channels());
    // A frame is one sample per channel. Both the step and the piece count frames, so only the
    // pointer offset is multiplied by the channels.
    const std::size_t frames = samples.size() / channels;
    for (std::size_t at = 0; at < frames; at += piece)
        reader.push(samples.data() + at * channels, std::min(piece, frames - at),
                    [&](const audio::LevelRead& r) { reads.push_back(r); });
    return reads;
}

// Puts the definition's levels in the reader's own type, raw first, so that whole sequences
// compare with one equality.
std::vector<audio::LevelRead> as_reads(const std::vector<reference::Level>& levels) {
    std::vector<audio::LevelRead> out;
    for (const auto& l : levels)
        out.push_back({l.raw, l.smoothed});
    return out;
}

// At every rate, 60 reads per second of samples however they are cut, each equal to the definition's.
TEST(LevelReader, SixtyReadsPerSecondOfSamplesEqualToTheDefinition) {
    struct Case {
        int rate;
        int channels;
        std::size_t piece;
    };
    // The rates cover whole and broken read intervals: 48000 / 60 is 800 frames, but 11025 / 60 is
    // 183.75, so the reads cannot be evenly spaced there. The pieces range from one frame to 4096,
    // which at 11025 Hz spans more than 22 reads in one push.
    const std::vector<Case> cases{
        {48000, 1, 480}, {44100, 2, 441}, {96000, 1, 1000}, {22050, 1, 7}, {11025, 2, 4096}, {32000, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels, pieces of " +
                     std::to_string(c.piece));
        const auto samples = signals::tone_and_noise(c.rate, c.channels, static_cast<std::size_t>(c.rate),
                                                     400, 0.2, 0.02, static_cast<std::uint32_t>(c.rate));
        audio::LevelReader reader(c.rate, c.channels);
        const auto reads = read_all(reader, samples, c.piece);
        EXPECT_EQ(reads.size(), 60u);
        EXPECT_EQ(reads, as_reads(reference::levels(samples, c.channels, c.rate)));
    }
}

// Systems present a mono microphone as one channel or as several equal ones: the voice reads the same.
TEST(LevelReader, AMonoVoiceReadsTheSameOnAnyNumberOfEqualChannels) {
    // 24000 frames are half a second, hence the 30 reads expected below.
    const auto mono = signals::tone_and_noise(48000, 1, 24000, 700, 0.3, 0.05, 7);
    audio::LevelReader one(48000, 1);
    const auto expected = read_all(one, mono, 480);
    ASSERT_EQ(expected.size(), 30u);
    // Without a level above zero, a reader that gave nothing but zeros would pass the comparisons
    // that follow.
    ASSERT_GT(expected.back().raw, 0);
    for (const int channels : {2, 6}) {
        std::vector<float> spread;
        // Repeats each sample once per channel, so for two channels a, b becomes a, a, b, b. The
        // number of frames stays at 24000 and the reads fall at the same places.
        for (const float s : mono)
            spread.insert(spread.end(), static_cast<std::size_t>(channels), s);
        audio::LevelReader reader(48000, channels);
        EXPECT_EQ(read_all(reader, spread, 480), expected) << channels << " channels";
    }
}

TEST(LevelReader, RefusesRatesWithoutSixtyReadsAndNoChannels) {
    // At 59 Hz there is less than one frame for each of the 60 reads in a second. 60 Hz, tried
    // below, is the lowest rate accepted.
    EXPECT_THROW(audio::LevelReader(59, 1), std::invalid_argument);
    EXPECT_THROW(audio::LevelReader(48000, 0), std::invalid_argument);
    audio::LevelReader slowest(60, 1);
    int reads = 0;
    const std::vector<float> one_second(60, 0.5f);
    // Every frame is due a read at this rate, so a single push has to call back 60 times, not just
    // once at its end.
    slowest.push(one_second.data(), 60, [&](const audio::LevelRead&) { reads++; });
    EXPECT_EQ(reads, 60);
}

TEST(LevelReader, FirstSmoothedIsRawThenTheAverage) {
    const auto samples = signals::tone_and_noise(48000, 1, 48000, 1000, 0.5, 0.01);
    audio::LevelReader reader(48000, 1);
    const auto reads = read_all(reader, samples, 800);
    ASSERT_EQ(reads.size(), 60u);
    EXPECT_EQ(reads[0].smoothed, reads[0].raw);
    // Rebuilds the average from the reader's own raw levels. The smoother keeps its unrounded
    // value from one update to the next and only the result is rounded, so feeding rounded values
    // back would drift from this.
    audio::ExponentialSmoother smoother;
    // Shows that at least one read tells the two levels apart. If they were equal throughout, the
    // comparison in the loop could not reveal a reader that merely copied raw.
    bool differs = false;
    for (const auto& r : reads) {
        EXPECT_EQ(r.smoothed, static_cast<int>(audio::round_half_up(smoother.update(r.raw))));
        differs = differs || r.smoothed != r.raw;
    }
    EXPECT_TRUE(differs) << "a fading-in tone should move the average behind the raw level";
    EXPECT_GT(reads.back().raw, 30);
}

TEST(LevelReader, ResetIsANewStart) {
    const auto samples = signals::tone_and_noise(44100, 2, 22050, 500, 0.3, 0.05);
    audio::LevelReader fresh(44100, 2);
    const auto want = read_all(fresh, samples, 1000);

    audio::LevelReader reader(44100, 2);
    // A read is due every 735 frames, so 10000 frames give 13 reads and leave 445 over. If those
    // survived the reset, the next read would come after 290 frames instead of 735.
    read_all(reader, signals::tone_and_noise(44100, 2, 10000, 2000, 0.9, 0.1), 333); // leaves a part read
    // Paused before the reset, so that the reset has to end the pause as well as clear the levels.
    reader.pause();
    reader.reset();
    EXPECT_FALSE(reader.paused());
    EXPECT_EQ(read_all(reader, samples, 1000), want);
}

// Paused, samples fill the analyser without reads; resumed, the schedule starts again and both the
// spectrum's smoothing and the smoother continue from the last read before the pause.
TEST(LevelReader, PauseKeepsTheSmoothingAndResumeRestartsTheSchedule) {
    const int rate = 48000;
    const auto loud = signals::tone_and_noise(rate, 1, 8000, 1000, 0.8, 0.05);
    const auto quiet = signals::tone_and_noise(rate, 1, 8000, 1000, 0.001, 0.0005, 3);
    audio::LevelReader reader(rate, 1);
    auto reads = read_all(reader, loud, 8000); // 10 reads
    ASSERT_EQ(reads.size(), 10u);
    // Goes 100 frames into the eleventh interval, so that the pause falls between two reads.
    reader.push(loud.data(), 100, [&](const audio::LevelRead& r) { reads.push_back(r); });
    reader.pause();
    // Unpaused, these frames would bring the count since the last read to 5100, enough for six
    // more reads.
    reader.push(quiet.data(), 5000, [&](const audio::LevelRead& r) { reads.push_back(r); });
    EXPECT_EQ(reads.size(), 10u) << "no read while paused";
    reader.resume();
    // One frame short of a full interval. Had the reader kept its earlier 100 frames, a read would
    // come after 700 of these; had it gone on counting while paused, after 500.
    reader.push(quiet.data() + 5000, 799, [&](const audio::LevelRead& r) { reads.push_back(r); });
    EXPECT_EQ(reads.size(), 10u) << "the first read comes 800 frames after resume";
    reader.push(quiet.data() + 5799, 1, [&](const audio::LevelRead& r) { reads.push_back(r); });
    ASSERT_EQ(reads.size(), 11u);

    // The same from the analyser and the smoother by hand, reads at the same sample positions.
    audio::SpectrumAnalyser analyser;
    audio::ExponentialSmoother smoother;
    std::array<std::uint8_t, 128> bytes{};
    for (int k = 0; k < 10; k++) {
        // The analyser is read after each 800 frames, not once at the end, because each read also
        // moves the spectrum's smoothing on.
        analyser.push(loud.data() + k * 800, 800, 1);
        analyser.read(bytes);
        smoother.update(audio::compute_level(bytes, rate));
    }
    analyser.push(loud.data(), 100, 1);
    // The 5000 paused frames and the 800 after resuming go in together: no read fell between them,
    // so where they were cut makes no difference.
    analyser.push(quiet.data(), 5800, 1);
    analyser.read(bytes);
    const int raw = audio::compute_level(bytes, rate);
    EXPECT_EQ(reads.back().raw, raw);
    EXPECT_EQ(reads.back().smoothed, static_cast<int>(audio::round_half_up(smoother.update(raw))));
    // Both carried state over the pause: a fresh analyser and smoother read the same samples otherwise.
    EXPECT_GT(reads.back().smoothed, raw) << "the loud average before the pause carries over";
    audio::SpectrumAnalyser fresh;
    fresh.push(quiet.data(), 5800, 1);
    // Overwrites the bytes of the carried-over spectrum, whose level is already held in raw.
    fresh.read(bytes);
    EXPECT_GT(raw, audio::compute_level(bytes, rate)) << "the loud spectrum before the pause carries over";
}

// A recording through the WAV reader and the level reader gives the definition's whole sequence.
TEST(LevelReader, WavRecordingEqualsTheReference) {
    signals::TempDir dir;
    for (const bool float32 : {false, true}) {
        SCOPED_TRACE(float32 ? "float" : "16-bit");
        audio::WavAudio wav;
        wav.sample_rate = 44100;
        wav.channels = 2;
        wav.samples = signals::tone_and_noise(44100, 2, 44100 * 3, 220, 0.3, 0.05, 11);
        const auto path = (dir.path() / "speech.wav").string();
        ASSERT_TRUE(audio::write_wav_file(path, wav, float32).is_ok());
        const auto read = audio::read_wav_file(path);
        ASSERT_TRUE(read.is_ok()) << read.error();
        const auto& a = read.value();
        audio::LevelReader reader(a.sample_rate, a.channels);
        const auto reads = read_all(reader, a.samples, 512);
        EXPECT_EQ(reads.size(), 180u);
        // The definition is given the samples read back from the file, not those generated, since
        // storing them in 16 bits changes their values.
        EXPECT_EQ(reads, as_reads(reference::levels(a.samples, a.channels, a.sample_rate)));
    }
}

} // namespace

namespace {

// Returns what a shell command prints on standard output, or an empty text if it cannot be
// started. The exit status is dropped, so a caller that needs it has the shell print it.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

// The command-line tool the sound-server tests take their expected levels from.
TEST(WavLevelsTool, PrintsTheReferenceOrTheAnalyserOneLinePerRead) {
    signals::TempDir dir;
    audio::WavAudio wav;
    wav.sample_rate = 48000;
    wav.channels = 1;
    wav.samples = signals::tone_and_noise(48000, 1, 48000, 600, 0.4, 0.02, 5);
    const auto path = (dir.path() / "tone.wav").string();
    ASSERT_TRUE(audio::write_wav_file(path, wav).is_ok());
    const auto read = audio::read_wav_file(path);
    ASSERT_TRUE(read.is_ok());
    std::string want;
    for (const auto& l : reference::levels(read.value().samples, 1, 48000))
        want += std::to_string(l.raw) + " " + std::to_string(l.smoothed) + "\n";
    // Makes sure the expected text is not empty, since an empty one would equal the output of a
    // tool that failed to start.
    ASSERT_EQ(std::count(want.begin(), want.end(), '\n'), 60);

    const std::string tool = MURMELO_WAV_LEVELS;
    EXPECT_EQ(run(tool + " '" + path + "'"), want);
    EXPECT_EQ(run(tool + " --analyser '" + path + "'"), want);
    // The redirection brings the error message into the captured output, and the echo adds the
    // tool's exit status after it.
    EXPECT_EQ(run(tool + " '" + path + ".missing' 2>&1; echo rc=$?"),
              "cannot open " + path + ".missing\nrc=1\n");
}

} // namespace
