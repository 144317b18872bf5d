// The level arithmetic: one frame of a device's channels as one sample, an A-weighted root-mean-square of a
// byte spectrum as a level 0..100, and the exponential smoother the meter runs the levels through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace audio {

// The mean of a frame's `channels` interleaved samples (0 for no channels). Every back end delivers the
// device's own channels and this is the one downmix, so the same voice reads the same on every system: a
// mono microphone presented as two equal channels reads as itself.
double downmix(const float* frame, std::size_t channels);

// Nearest integer, halves upward (2.5 -> 3, -2.5 -> -2).
double round_half_up(double x);

// The A-weighting factor of bin `bin` of `bin_count` bins at `sample_rate` Hz as an amplitude ratio, 1 at
// 1 kHz and 0 below 20 Hz, in double precision (the cache stores it as a float).
double a_weight(std::size_t bin, std::size_t bin_count, double sample_rate);

// The level 0..100 of a byte spectrum (any length). The factors come from one cache for the whole process,
// refilled whenever the bin count or the rate differs from the last call's. Safe from any thread.
int compute_level(std::span<const std::uint8_t> bytes, double sample_rate = 48000);

// What the factor cache holds now, for tests: its bin count, rate, and how many times it was filled.
struct WeightCacheState {
    std::size_t bin_count = 0;
    double sample_rate = 0;
    std::uint64_t fills = 0;
};
WeightCacheState weight_cache_state();

// Exponential moving average of levels; the average itself is kept unrounded.
class ExponentialSmoother {
public:
    explicit ExponentialSmoother(double alpha = 0.3) : alpha_(alpha) {}

    // The first sample after construction or reset() is returned as given; later ones return the new
    // average rounded (halves upward).
    double update(double x);
    void reset();

    double value() const { return value_; }
    bool initialized() const { return initialized_; }
    double alpha() const { return alpha_; }

private:
    double value_ = 0;
    bool initialized_ = false;
    double alpha_;
};

} // namespace audio
