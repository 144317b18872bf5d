// The level arithmetic against its worked examples: the downmix, factors, levels, the cache and the smoother.
#include "level_maths.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// A spectrum with all bins at one value, from which tests change single bins. The parentheses
// matter: braces would make a vector of two bytes, count and fill.
std::vector<std::uint8_t> bytes_of(std::size_t count, std::uint8_t fill) {
    return std::vector<std::uint8_t>(count, fill);
}

TEST(LevelMaths, DownmixIsTheMeanOfTheChannels) {
    struct Case {
        const char* what;
        std::vector<float> frame;
        double sample;
    };
    // All channels weigh the same, whatever their place: the six sum to 1.5, and 1.5 / 6 is 0.25.
    // A frame without channels must give 0 and not a division by zero.
    const std::vector<Case> cases{
        {"no channels", {}, 0},
        {"mono", {0.25f}, 0.25},
        {"two equal channels", {0.25f, 0.25f}, 0.25},
        {"one side only", {0.5f, 0}, 0.25},
        {"opposite phase", {0.5f, -0.5f}, 0},
        {"six channels", {1, 0.5f, 0, 0, -0.5f, 0.5f}, 0.25},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(audio::downmix(c.frame.data(), c.frame.size()), c.sample) << c.what;
}

TEST(LevelMaths, RoundsHalvesUpward) {
    // Halves go towards positive infinity, so -2.5 gives -2, where std::round would give -3.
    // 0.49999999999999994 is the largest double below one half; adding 0.5 to it rounds to 1.0, so
    // a plain floor(x + 0.5) would wrongly give 1.
    const std::array<std::array<double, 2>, 7> cases{
        {{2.5, 3}, {2.4999, 2}, {-2.5, -2}, {-2.6, -3}, {0.49999999999999994, 0}, {77.5, 78}, {0, 0}}};
    for (const auto& [x, rounded] : cases)
        EXPECT_EQ(audio::round_half_up(x), rounded) << x;
}

TEST(LevelMaths, TellingFactorsAt48k) {
    // Bin k of n sits at k * rate / 2 / n, so bin 16 of 128 at 48 kHz is at 3000 Hz. The tolerance
    // is half a unit of the fourth decimal given here.
    const std::array<std::array<double, 2>, 6> cases{
        {{0, 0}, {1, 0.2656}, {5, 0.9765}, {16, 1.1519}, {64, 0.6383}, {127, 0.2614}}};
    for (const auto& [bin, factor] : cases)
        EXPECT_NEAR(audio::a_weight(static_cast<std::size_t>(bin), 128, 48000), factor, 5e-5)
            << "bin " << bin;
    // 24 bins at 48 kHz put bin 1 at 1000 Hz, where the factor is 1 by construction.
    EXPECT_DOUBLE_EQ(audio::a_weight(1, 24, 48000), 1.0);
    // Below 20 Hz the factor is 0: bin 1 of 2048 at 48 kHz sits at 11.7 Hz.
    EXPECT_EQ(audio::a_weight(1, 2048, 48000), 0.0);

    double sum = 0;
    for (std::size_t k = 0; k < 128; k++)
        sum += static_cast<float>(audio::a_weight(k, 128, 48000));
    EXPECT_NEAR(sum, 85.105, 5e-4);
}

TEST(LevelMaths, WorkedLevels) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        double rate;
        int level;
    };
    auto only_bin16 = bytes_of(128, 0);
    only_bin16[16] = 255;
    auto bin0_off = bytes_of(128, 200);
    bin0_off[0] = 0;
    auto voice = bytes_of(128, 60);
    voice[0] = 0;
    for (std::size_t k = 1; k <= 20; k++)
        voice[k] = 180;
    // The levels fit a weighted root mean square on a scale of 100. Bin 16 alone at full has
    // factor 1.1519 out of a total of 85.105, and the root of that ratio is 0.116, hence 12. Bin 0
    // has no weight, so switching it off leaves 200 / 255, or 78. With bin 0 as the single bin the
    // total weight is 0, and the level must be 0 as well.
    const std::vector<Case> cases{
        {"no bytes", {}, 48000, 0},
        {"all 0", bytes_of(128, 0), 48000, 0},
        {"all 128", bytes_of(128, 128), 48000, 50},
        {"all 255", bytes_of(128, 255), 48000, 100},
        {"bin 0 off, rest 200", bin0_off, 48000, 78},
        {"only bin 16 at 255", only_bin16, 48000, 12},
        {"1-20 at 180, rest 60", voice, 48000, 40},
        {"1-20 at 180, rest 60, 44.1 kHz", voice, 44100, 39},
        {"one byte, bin 0 only: no weight", bytes_of(1, 255), 48000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(audio::compute_level(c.bytes, c.rate), c.level) << c.what;
}

TEST(LevelMaths, CacheIsReplacedByAnotherLengthOrRateAndRefilledOnReturn) {
    const auto all_128 = bytes_of(128, 128);
    ASSERT_EQ(audio::compute_level(all_128, 48000), 50);
    // The cache outlives a single test, so fills are compared with this snapshot and not with
    // fixed numbers.
    const auto before = audio::weight_cache_state();
    EXPECT_EQ(before.bin_count, 128u);
    EXPECT_EQ(before.sample_rate, 48000);

    // Same length and rate: the cached factors serve.
    ASSERT_EQ(audio::compute_level(all_128, 48000), 50);
    EXPECT_EQ(audio::weight_cache_state().fills, before.fills);

    // Another length replaces the entry.
    audio::compute_level(bytes_of(64, 128), 48000);
    auto now = audio::weight_cache_state();
    EXPECT_EQ(now.bin_count, 64u);
    EXPECT_EQ(now.fills, before.fills + 1);

    // Another rate replaces it too; back to the first pair, the factors are made again and still right.
    audio::compute_level(bytes_of(64, 128), 44100);
    EXPECT_EQ(audio::weight_cache_state().sample_rate, 44100);
    auto voice = bytes_of(128, 60);
    voice[0] = 0;
    for (std::size_t k = 1; k <= 20; k++)
        voice[k] = 180;
    EXPECT_EQ(audio::compute_level(voice, 48000), 40);
    now = audio::weight_cache_state();
    EXPECT_EQ(now.bin_count, 128u);
    EXPECT_EQ(now.sample_rate, 48000);
    // Three refills since the snapshot: 64 bins at 48 kHz, 64 at 44.1 kHz, and 128 at 48 kHz
    // again. One entry is held, so returning to the first pair costs a fill.
    EXPECT_EQ(now.fills, before.fills + 3);
    // Factors left over from 48 kHz would give 40 here.
    EXPECT_EQ(audio::compute_level(voice, 44100), 39);
}

TEST(ExponentialSmoother, WorkedSequenceResetAndUnroundedFirst) {
    audio::ExponentialSmoother smoother;
    EXPECT_EQ(smoother.alpha(), 0.3);
    std::vector<double> out;
    for (const double x : {50, 100, 100, 100, 0})
        out.push_back(smoother.update(x));
    // The first input is taken as it is, then 0.3 * 100 + 0.7 * 50 = 65, 75.5 gives 76, 82.85
    // gives 83 and 57.995 gives 58. Feeding the rounded results back would print the same list, so
    // it takes the check of value() below to tell the two apart.
    EXPECT_EQ(out, (std::vector<double>{50, 65, 76, 83, 58}));
    // The average itself stays unrounded: 0.3 * 0 + 0.7 * 82.85.
    EXPECT_NEAR(smoother.value(), 57.995, 1e-9);

    smoother.reset();
    EXPECT_FALSE(smoother.initialized());
    EXPECT_EQ(smoother.value(), 0);
    // After a reset the next input starts the average anew and is returned unrounded; the second
    // update leaves the average at 42.4 but returns it rounded.
    EXPECT_EQ(smoother.update(42.4), 42.4);
    EXPECT_EQ(smoother.update(42.4), 42);
}

} // namespace
