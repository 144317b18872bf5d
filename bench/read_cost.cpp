// The host's work per level read: one 1/60 s of samples pushed into the level reader, the read it makes
// and the level. Prints one JSON line per sample format with the median, 99th percentile and largest time
// in microseconds, over READS reads (first argument, default 20000) after a warm-up.
#include "level_reader.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

// Two seconds of a voice-like signal: a few harmonics whose loudness moves, over low noise.
std::vector<float> voice(int rate, int channels) {
    const std::size_t frames = static_cast<std::size_t>(rate) * 2;
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    std::uint32_t noise = 1;
    for (std::size_t f = 0; f < frames; f++) {
        const double t = static_cast<double>(f) / rate;
        const double envelope = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3 * t);
        double v = 0;
        for (int h = 1; h <= 6; h++)
            v += envelope * 0.1 / h * std::sin(2 * std::numbers::pi * 180 * h * t);
        for (int c = 0; c < channels; c++) {
            noise = noise * 1664525u + 1013904223u;
            out[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                static_cast<float>(v + 0.002 * (static_cast<double>(noise >> 8) / 8388608.0 - 1));
        }
    }
    return out;
}

void measure(int rate, int channels, int reads) {
    const std::vector<float> samples = voice(rate, channels);
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    audio::LevelReader reader(rate, channels);
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(reads));
    std::size_t at = 0;
    std::uint64_t k = 0;
    long made = 0;
    int sink = 0;
    const int warm_up = 1000;
    for (int i = 0; i < warm_up + reads; i++) {
        // The frames up to the next read, as the schedule places it.
        const std::size_t n = static_cast<std::size_t>((k + 1) * rate / 60 - k * rate / 60);
        k++;
        if (at + n > frames)
            at = 0;
        const auto start = std::chrono::steady_clock::now();
        reader.push(samples.data() + at * static_cast<std::size_t>(channels), n,
                    [&](const audio::LevelRead& r) {
                        sink += r.smoothed;
                        made++;
                    });
        const auto end = std::chrono::steady_clock::now();
        at += n;
        if (i >= warm_up)
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    const auto at_rank = [&](double q) {
        const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(micros.size())));
        return micros[std::clamp<std::size_t>(rank, 1, micros.size()) - 1];
    };
    std::printf("{\"rate\":%d,\"channels\":%d,\"reads\":%d,\"levels\":%ld,\"median_us\":%.2f,\"p99_us\":%.2f,"
                "\"max_us\":%.2f,\"check\":%d}\n",
                rate, channels, reads, made, at_rank(0.5), at_rank(0.99), micros.back(), sink % 1000);
}

} // namespace

int main(int argc, char** argv) {
    const int reads = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    measure(48000, 1, reads);
    measure(48000, 2, reads);
    measure(44100, 2, reads);
    measure(96000, 2, reads);
    return 0;
}
