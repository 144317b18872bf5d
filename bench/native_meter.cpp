// The bench's native floor: the default capture of the sound server read through its simple client
// library, turned 60 times a second into the same byte spectrum a web audio analyser gives the UI (256-point
// Blackman-windowed FFT, smoothing 0.65, -100..-30 dB as 0..255) and the same A-weighted level and smoother.
// It draws nothing: what metering costs on this machine without a web engine. Prints a line ten times a
// second.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr unsigned kRate = 48000;
constexpr std::size_t kFftSize = 256;
constexpr std::size_t kBins = kFftSize / 2;
constexpr double kSmoothing = 0.65;
constexpr double kMinDecibels = -100;
constexpr double kMaxDecibels = -30;
constexpr double kSmootherAlpha = 0.3;
// One read per level: a 60 Hz display frame's worth of samples.
constexpr std::size_t kPeriodFrames = kRate / 60;

double round_half_up(double x) {
    const double floor = std::floor(x);
    return x - floor >= 0.5 ? floor + 1 : floor;
}

// A-weighting as an amplitude ratio, 1 at 1 kHz, 0 below 20 Hz: the UI's level arithmetic.
double raw_a_weight(double f) {
    const double f2 = f * f;
    return (std::pow(12194.0, 2) * f2 * f2) /
           ((f2 + std::pow(20.6, 2)) * std::sqrt((f2 + std::pow(107.7, 2)) * (f2 + std::pow(737.9, 2))) *
            (f2 + std::pow(12194.0, 2)));
}

class Analyser {
public:
    Analyser() {
        const double r1000 = raw_a_weight(1000);
        for (std::size_t k = 0; k < kBins; k++) {
            const double f = static_cast<double>(k) * kRate / (2.0 * kBins);
            // Stored as 32-bit floats, as the UI's table is.
            weights_[k] = static_cast<float>(f < 20 ? 0 : raw_a_weight(f) / r1000);
            weight_sum_ += weights_[k];
        }
        for (std::size_t i = 0; i < kFftSize; i++) {
            const double x = static_cast<double>(i) / kFftSize;
            window_[i] =
                0.42 - 0.5 * std::cos(2 * std::numbers::pi * x) + 0.08 * std::cos(4 * std::numbers::pi * x);
        }
        for (std::size_t i = 0; i < kFftSize / 2; i++)
            twiddle_[i] = std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(i) / kFftSize);
    }

    // The newest kFftSize samples → smoothed magnitudes → bytes → level 0..100.
    int level(const float* newest) {
        std::array<std::complex<double>, kFftSize> x;
        for (std::size_t i = 0; i < kFftSize; i++)
            x[reverse_bits(i)] = newest[i] * window_[i];
        for (std::size_t len = 2; len <= kFftSize; len <<= 1) {
            const std::size_t step = kFftSize / len;
            for (std::size_t start = 0; start < kFftSize; start += len) {
                for (std::size_t j = 0; j < len / 2; j++) {
                    const auto t = twiddle_[j * step] * x[start + j + len / 2];
                    x[start + j + len / 2] = x[start + j] - t;
                    x[start + j] += t;
                }
            }
        }
        double num = 0;
        for (std::size_t k = 0; k < kBins; k++) {
            const double magnitude = std::abs(x[k]) / kFftSize;
            smoothed_[k] = kSmoothing * smoothed_[k] + (1 - kSmoothing) * magnitude;
            const double db = smoothed_[k] > 0 ? 20 * std::log10(smoothed_[k]) : -1000;
            const double scaled = 255 * (db - kMinDecibels) / (kMaxDecibels - kMinDecibels);
            const double byte = std::clamp(scaled, 0.0, 255.0);
            const auto b = static_cast<double>(static_cast<std::uint8_t>(byte));
            num += weights_[k] * b * b;
        }
        const double rms = std::sqrt(num / weight_sum_);
        return static_cast<int>(std::min(100.0, round_half_up(rms / 255 * 100)));
    }

private:
    static std::size_t reverse_bits(std::size_t i) {
        std::size_t r = 0;
        for (std::size_t bit = 1; bit < kFftSize; bit <<= 1) {
            r <<= 1;
            r |= (i & bit) ? 1 : 0;
        }
        return r;
    }

    std::array<float, kBins> weights_{};
    double weight_sum_ = 0;
    std::array<double, kFftSize> window_{};
    std::array<std::complex<double>, kFftSize / 2> twiddle_{};
    std::array<double, kBins> smoothed_{};
};

} // namespace

int main() {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, kRate, 1};
    // Fragments of one period, so the server wakes this program 60 times a second as frames would.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(kPeriodFrames * sizeof(float));
    int error = 0;
    pa_simple* capture = pa_simple_new(nullptr, "Murmelo bench", PA_STREAM_RECORD, nullptr, "native meter",
                                       &spec, nullptr, &attr, &error);
    if (!capture) {
        std::fprintf(stderr, "cannot open the capture: %s\n", pa_strerror(error));
        return 1;
    }
    Analyser analyser;
    std::vector<float> period(kPeriodFrames);
    double smoothed = 0;
    bool first = true;
    long levels = 0;
    for (;;) {
        if (pa_simple_read(capture, period.data(), period.size() * sizeof(float), &error) < 0) {
            std::fprintf(stderr, "capture ended: %s\n", pa_strerror(error));
            pa_simple_free(capture);
            return 1;
        }
        const int level = analyser.level(period.data() + (kPeriodFrames - kFftSize));
        smoothed = first ? level : kSmootherAlpha * level + (1 - kSmootherAlpha) * smoothed;
        first = false;
        if (++levels % 6 == 0) {
            std::printf("levels %ld level %d\n", levels, static_cast<int>(round_half_up(smoothed)));
            std::fflush(stdout);
        }
    }
}
