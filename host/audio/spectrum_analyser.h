// The byte spectrum of the newest 256 samples, as a web audio analyser with fftSize 256 and time smoothing
// 0.65 reads it: Blackman window, transform scaled by 1/256, -100..-30 dB as bytes 0..255.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace audio {

class SpectrumAnalyser {
public:
    static constexpr std::size_t fft_size = 256;
    static constexpr std::size_t bin_count = fft_size / 2;
    static constexpr double smoothing = 0.65;
    static constexpr double newest_weight = 0.35; // written out, as the definition gives it
    static constexpr double min_decibels = -100;
    static constexpr double max_decibels = -30;

    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    // Appends `frames` frames of interleaved samples, each frame mixed down by downmix().
    void push(const float* interleaved, std::size_t frames, int channels);

    // The bytes of the newest 256 samples (zeros stand in for samples not yet pushed), smoothed against
    // the previous read's magnitudes. Allocates nothing.
    void read(std::span<std::uint8_t, bin_count> bytes);

    // As a new analyser: no samples, and the smoothing starts again from zeros.
    void reset();

private:
    struct Transform;
    std::unique_ptr<Transform> transform_;
    std::array<double, fft_size> ring_{};
    std::size_t next_ = 0; // where the next sample goes; the oldest one sits there too
    std::array<double, fft_size> window_{};
    std::array<double, bin_count> smoothed_{};
};

// Byte of one smoothed magnitude: floor(255/70 * (20 log10 m + 100)) clipped to 0..255, 0 for 0.
std::uint8_t magnitude_byte(double magnitude);

} // namespace audio
