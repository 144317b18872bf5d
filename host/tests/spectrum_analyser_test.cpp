// The analyser's bytes against the definition computed by a direct double-precision transform.
#include "audio_test_support.h"
#include "level_reference.h"
#include "spectrum_analyser.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(SpectrumAnalyser, MagnitudeBytes) {
    struct Case {
        double magnitude;
        int byte;
    };
    const std::vector<Case> cases{
        {0, 0},
        {1e-6, 0},                       // -120 dB, below the floor
        {1e-5, 0},                       // -100 dB
        {std::pow(10, -65.0 / 20), 127}, // 127.5 truncated
        {std::pow(10, -30.0 / 20), 255}, // the top
        {1, 255},                        // 0 dB, clipped
    };
    for (const auto& c : cases)
        EXPECT_EQ(audio::magnitude_byte(c.magnitude), c.byte) << c.magnitude;
}

// Signals pushed in uneven pieces, read every 800 frames, bytes compared with the reference at each read.
TEST(SpectrumAnalyser, BytesEqualTheDefinition) {
    struct Case {
        std::string what;
        int channels;
        std::vector<float> samples;
    };
    std::vector<Case> cases{
        {"silence", 1, std::vector<float>(8000, 0.0f)},
        {"1 kHz tone, quiet", 1, signals::tone_and_noise(48000, 1, 8000, 1000, 0.01, 0)},
        {"1 kHz tone, full scale", 1, signals::tone_and_noise(48000, 1, 8000, 1000, 1, 0)},
        {"noise", 1, signals::tone_and_noise(48000, 1, 8000, 440, 0, 0.3)},
        {"tone and noise, stereo", 2, signals::tone_and_noise(48000, 2, 8000, 300, 0.2, 0.05)},
        {"tone and noise, 6 channels", 6, signals::tone_and_noise(48000, 6, 8000, 150, 0.1, 0.02)},
    };
    // A sample that is not a number spoils the reads that take it in (the newest 256 samples of the
    // reads at 1600 and 5600); the next ones recover.
    auto spoiled = signals::tone_and_noise(48000, 1, 8000, 700, 0.2, 0.01);
    spoiled[1500] = std::numeric_limits<float>::quiet_NaN();
    spoiled[5500] = std::numeric_limits<float>::infinity();
    cases.push_back({"with NaN and infinity", 1, spoiled});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mono = reference::mix_down(c.samples, c.channels);
        const std::size_t frames = mono.size();
        audio::SpectrumAnalyser analyser;
        reference::Spectrum expected;
        std::array<std::uint8_t, audio::SpectrumAnalyser::bin_count> bytes{};
        std::size_t pushed = 0;
        std::size_t piece = 37;
        int nonzero = 0;
        for (std::size_t end = 800; end <= frames; end += 800) {
            while (pushed < end) {
                const std::size_t n = std::min(piece, end - pushed);
                analyser.push(c.samples.data() + pushed * static_cast<std::size_t>(c.channels), n,
                              c.channels);
                pushed += n;
                piece = piece * 7 % 300 + 1;
            }
            analyser.read(bytes);
            const auto want = expected.read(mono, end);
            ASSERT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), want)
                << "read ending at " << end;
            for (const auto b : bytes)
                nonzero += b != 0;
        }
        if (c.what != "silence")
            EXPECT_GT(nonzero, 0) << "a signal that gives no bytes proves nothing";
    }
}

TEST(SpectrumAnalyser, ResetStartsOverAsANewAnalyser) {
    const auto samples = signals::tone_and_noise(48000, 1, 4000, 1000, 0.3, 0.01);
    audio::SpectrumAnalyser used;
    std::array<std::uint8_t, 128> bytes{};
    used.push(samples.data(), 4000, 1);
    used.read(bytes);
    used.reset();

    audio::SpectrumAnalyser fresh;
    std::array<std::uint8_t, 128> want{};
    // Before any sample the spectrum is all zeros.
    used.read(bytes);
    EXPECT_EQ(bytes, want);
    fresh.read(want);
    used.push(samples.data(), 300, 1);
    fresh.push(samples.data(), 300, 1);
    used.read(bytes);
    fresh.read(want);
    EXPECT_EQ(bytes, want);
}

} // namespace
