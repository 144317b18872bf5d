// The level arithmetic: the downmix, A-weighting factors, their one shared cache, the level and the smoother.
#include "level_maths.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace audio {

namespace {

// R(f) of the A-weighting curve (IEC 61672-1 constants), as an amplitude ratio.
double a_curve(double f) {
    constexpr double c1 = 20.6 * 20.6;
    constexpr double c2 = 107.7 * 107.7;
    constexpr double c3 = 737.9 * 737.9;
    constexpr double c4 = 12194.0 * 12194.0;
    const double f2 = f * f;
    return c4 * f2 * f2 / ((f2 + c1) * std::sqrt((f2 + c2) * (f2 + c3)) * (f2 + c4));
}

// The mutex guards the other fields. Zero bins at the start matches no non-empty spectrum, so the
// first one fills the cache.
struct WeightCache {
    std::mutex mutex;
    std::size_t bin_count = 0;
    double sample_rate = 0;
    std::uint64_t fills = 0;
    std::vector<float> weights;
};

WeightCache& cache() {
    static WeightCache instance;
    return instance;
}

} // namespace

double downmix(const float* frame, std::size_t channels) {
    if (channels == 0)
        return 0;
    double sample = frame[0];
    if (channels > 1) {
        for (std::size_t c = 1; c < channels; c++)
            sample += frame[c];
        sample /= static_cast<double>(channels);
    }
    return sample;
}

double round_half_up(double x) {
    // Not floor(x + 0.5): that sum itself rounds up for the double just below one half.
    const double whole = std::floor(x);
    // For -2.5 the floor is -3 and the remainder 0.5, giving -2.
    return x - whole >= 0.5 ? whole + 1 : whole;
}

double a_weight(std::size_t bin, std::size_t bin_count, double sample_rate) {
    // Bins spread evenly from 0 Hz towards half the rate: bin 10 of 1024 at 48000 Hz is 234.375
    // Hz.
    const double f = static_cast<double>(bin) * sample_rate / (2.0 * static_cast<double>(bin_count));
    // Written as a negation so that a NaN frequency (bin 0 of 0 bins) also gives 0.
    if (!(f >= 20))
        return 0;
    static const double r1000 = a_curve(1000);
    return a_curve(f) / r1000;
}

int compute_level(std::span<const std::uint8_t> bytes, double sample_rate) {
    if (bytes.empty())
        return 0;
    WeightCache& c = cache();
    // Held through the summing too, as a call with another bin count or rate would rewrite the
    // weights being read.
    const std::lock_guard lock(c.mutex);
    if (c.bin_count != bytes.size() || c.sample_rate != sample_rate) {
        c.weights.resize(bytes.size());
        for (std::size_t k = 0; k < bytes.size(); k++)
            c.weights[k] = static_cast<float>(a_weight(k, bytes.size(), sample_rate));
        c.bin_count = bytes.size();
        c.sample_rate = sample_rate;
        c.fills++;
    }
    double num = 0;
    double den = 0;
    for (std::size_t k = 0; k < bytes.size(); k++) {
        const double w = c.weights[k];
        const double b = bytes[k];
        // Dividing by the summed weights makes a flat spectrum read as its own byte value: all 128
        // gives an rms of 128, so level 50.
        num += w * b * b;
        den += w;
    }
    // A one-byte spectrum ends here: its only bin is 0 Hz, which weighs nothing.
    if (den == 0)
        return 0;
    const double rms = std::sqrt(num / den);
    return static_cast<int>(std::min(100.0, round_half_up(rms / 255 * 100)));
}

WeightCacheState weight_cache_state() {
    WeightCache& c = cache();
    const std::lock_guard lock(c.mutex);
    return {c.bin_count, c.sample_rate, c.fills};
}

double ExponentialSmoother::update(double x) {
    if (!initialized_) {
        // Seeding with the first sample avoids a climb from 0.
        value_ = x;
        initialized_ = true;
        return x;
    }
    // With alpha 0.3, 10 then 20 stores 13; another 20 stores 15.1 and returns 15.
    value_ = alpha_ * x + (1 - alpha_) * value_;
    return round_half_up(value_);
}

void ExponentialSmoother::reset() {
    value_ = 0;
    initialized_ = false;
}

} // namespace audio
