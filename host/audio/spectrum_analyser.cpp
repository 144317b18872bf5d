// The analyser on kissfft's double-precision real transform: 128 complex outputs of 256 real inputs.
#include "spectrum_analyser.h"

#include "level_maths.h"

#include <kissfft.hh>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace audio {

struct SpectrumAnalyser::Transform {
    // A real transform of 2N points runs as a complex one of N.
    kissfft<double> fft{fft_size / 2, false};
    std::array<double, fft_size> input{};
    std::array<std::complex<double>, fft_size / 2> output{};
};

SpectrumAnalyser::SpectrumAnalyser() : transform_(std::make_unique<Transform>()) {
    for (std::size_t n = 0; n < fft_size; n++) {
        const double x = static_cast<double>(n) / fft_size;
        window_[n] =
            0.42 - 0.5 * std::cos(2 * std::numbers::pi * x) + 0.08 * std::cos(4 * std::numbers::pi * x);
    }
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

void SpectrumAnalyser::push(const float* interleaved, std::size_t frames, int channels) {
    if (channels <= 0)
        return;
    const auto count = static_cast<std::size_t>(channels);
    // Only the newest fft_size frames can reach a read.
    if (frames > fft_size) {
        interleaved += (frames - fft_size) * count;
        frames = fft_size;
    }
    for (std::size_t f = 0; f < frames; f++) {
        ring_[next_] = downmix(interleaved + f * count, count);
        next_ = (next_ + 1) % fft_size;
    }
}

std::uint8_t magnitude_byte(double magnitude) {
    // Far enough outside the byte range (-100.1 dB and -29.9 dB) the logarithm cannot change the byte.
    if (!(magnitude >= 9.9e-6))
        return 0;
    if (magnitude >= 0.032)
        return 255;
    const double db = 20 * std::log10(magnitude);
    constexpr double range = SpectrumAnalyser::max_decibels - SpectrumAnalyser::min_decibels;
    const double scaled = std::floor(255.0 / range * (db - SpectrumAnalyser::min_decibels));
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

void SpectrumAnalyser::read(std::span<std::uint8_t, bin_count> bytes) {
    Transform& t = *transform_;
    for (std::size_t n = 0; n < fft_size; n++)
        t.input[n] = ring_[(next_ + n) % fft_size] * window_[n];
    t.fft.transform_real(t.input.data(), t.output.data());
    for (std::size_t k = 0; k < bin_count; k++) {
        // Bin 0 is real; the transform packs the Nyquist bin, which is not read, beside it.
        const double re = t.output[k].real();
        const double im = k == 0 ? 0.0 : t.output[k].imag();
        const double magnitude = std::sqrt(re * re + im * im) / fft_size;
        double s = smoothing * smoothed_[k] + newest_weight * magnitude;
        if (!std::isfinite(s))
            s = 0;
        smoothed_[k] = s;
        bytes[k] = magnitude_byte(s);
    }
}

void SpectrumAnalyser::reset() {
    ring_.fill(0);
    next_ = 0;
    smoothed_.fill(0);
}

} // namespace audio
