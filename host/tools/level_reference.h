// The level sequence of a recording straight from the definition, in double precision and by a direct
// discrete Fourier transform: the yardstick the analyser and the app are held against. Slow on purpose
// (256 x 128 products per read) and free of the production code.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace reference {

struct Level {
    int raw;
    int smoothed;
};

inline double round_half_up(double x) {
    const double whole = std::floor(x);
    return x - whole >= 0.5 ? whole + 1 : whole;
}

// Level of a byte spectrum: A-weighted mean of the squared bytes, as a percentage of 255.
inline int level_of_bytes(const std::vector<std::uint8_t>& bytes, double rate) {
    if (bytes.empty())
        return 0;
    const auto curve = [](double f) {
        const double f2 = f * f;
        return 12194.0 * 12194.0 * f2 * f2 /
               ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                (f2 + 12194.0 * 12194.0));
    };
    double num = 0;
    double den = 0;
    for (std::size_t k = 0; k < bytes.size(); k++) {
        const double f = static_cast<double>(k) * rate / (2.0 * static_cast<double>(bytes.size()));
        const double w = f < 20 ? 0.0 : static_cast<double>(static_cast<float>(curve(f) / curve(1000)));
        num += w * bytes[k] * bytes[k];
        den += w;
    }
    if (den == 0)
        return 0;
    return static_cast<int>(std::min(100.0, round_half_up(std::sqrt(num / den) / 255 * 100)));
}

// The analyser's state between reads: the smoothed magnitudes.
class Spectrum {
public:
    Spectrum() {
        for (std::size_t m = 0; m < 256; m++) {
            cos_[m] = std::cos(2 * std::numbers::pi * static_cast<double>(m) / 256);
            sin_[m] = std::sin(2 * std::numbers::pi * static_cast<double>(m) / 256);
        }
    }

    // Bytes of the 256 samples that end just before `end` in `mono` (zeros before its start).
    std::vector<std::uint8_t> read(const std::vector<double>& mono, std::size_t end) {
        std::array<double, 256> x{};
        for (std::size_t n = 0; n < 256; n++) {
            const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(end) - 256 + static_cast<std::ptrdiff_t>(n);
            const double s = i < 0 ? 0.0 : mono[static_cast<std::size_t>(i)];
            x[n] = s * (0.42 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) / 256) +
                        0.08 * std::cos(4 * std::numbers::pi * static_cast<double>(n) / 256));
        }
        std::vector<std::uint8_t> bytes(128);
        for (std::size_t k = 0; k < 128; k++) {
            double re = 0;
            double im = 0;
            for (std::size_t n = 0; n < 256; n++) {
                re += x[n] * cos_[(k * n) % 256];
                im -= x[n] * sin_[(k * n) % 256];
            }
            const double magnitude = std::sqrt(re * re + im * im) / 256;
            double s = 0.65 * smoothed_[k] + 0.35 * magnitude;
            if (!std::isfinite(s))
                s = 0;
            smoothed_[k] = s;
            if (s == 0) {
                bytes[k] = 0;
                continue;
            }
            const double b = std::floor(255.0 / 70.0 * (20 * std::log10(s) + 100));
            bytes[k] = static_cast<std::uint8_t>(std::clamp(b, 0.0, 255.0));
        }
        return bytes;
    }

private:
    std::array<double, 256> cos_{};
    std::array<double, 256> sin_{};
    std::array<double, 128> smoothed_{};
};

// Mean of the channels of each frame.
inline std::vector<double> mix_down(const std::vector<float>& interleaved, int channels) {
    std::vector<double> mono(interleaved.size() / static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < mono.size(); f++) {
        double sum = 0;
        for (int c = 0; c < channels; c++)
            sum += interleaved[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        mono[f] = sum / channels;
    }
    return mono;
}

// One level per 1/60 s of the recording: read k after floor(k * rate / 60) frames.
inline std::vector<Level> levels(const std::vector<float>& interleaved, int channels, int rate) {
    const std::vector<double> mono = mix_down(interleaved, channels);
    Spectrum spectrum;
    std::vector<Level> out;
    double average = 0;
    for (std::uint64_t k = 1;; k++) {
        const std::uint64_t end = k * static_cast<std::uint64_t>(rate) / 60;
        if (end > mono.size())
            break;
        const int raw = level_of_bytes(spectrum.read(mono, static_cast<std::size_t>(end)), rate);
        average = k == 1 ? raw : 0.3 * raw + (1 - 0.3) * average;
        out.push_back({raw, k == 1 ? raw : static_cast<int>(round_half_up(average))});
    }
    return out;
}

} // namespace reference
