// For the audio tests: signals (tones, seeded noise and their mixes, as interleaved floats) and a
// temporary folder.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <vector>

namespace signals {

// Deterministic white noise in -1..1.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<double>(state_ >> 8) / 8388608.0 - 1.0);
    }

private:
    std::uint32_t state_;
};

// `frames` frames of `channels` channels: channel c holds a tone of `hz` * (c + 1) at `tone` amplitude plus
// noise at `noise` amplitude, faded in over the first half so the level moves.
inline std::vector<float> tone_and_noise(int rate, int channels, std::size_t frames, double hz, double tone,
                                         double noise, std::uint32_t seed = 7) {
    Noise n(seed);
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t f = 0; f < frames; f++) {
        const double fade = std::min(1.0, 2.0 * static_cast<double>(f) / static_cast<double>(frames));
        for (int c = 0; c < channels; c++) {
            const double t = static_cast<double>(f) / rate;
            const double v =
                fade * tone * std::sin(2 * std::numbers::pi * hz * (c + 1) * t) + noise * n.next();
            out[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = static_cast<float>(v);
        }
    }
    return out;
}

// A folder of its own, removed with everything in it.
class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/murmelo-audio-XXXXXX";
        if (mkdtemp(name))
            path_ = name;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace signals
