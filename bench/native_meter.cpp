// The bench's native floor: the default capture of the sound server read through its simple client
// library, turned 60 times a second into levels by the host's own level reader (the byte spectrum a web
// audio analyser gives, the A-weighted level and the smoother). It draws nothing: what metering costs on
// this machine without a web engine. Prints a line ten times a second.
#include "level_reader.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr unsigned kRate = 48000;
// One read per level: a 60 Hz display frame's worth of samples.
constexpr std::size_t kPeriodFrames = kRate / 60;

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
    audio::LevelReader reader(kRate, 1);
    std::vector<float> period(kPeriodFrames);
    long levels = 0;
    for (;;) {
        if (pa_simple_read(capture, period.data(), period.size() * sizeof(float), &error) < 0) {
            std::fprintf(stderr, "capture ended: %s\n", pa_strerror(error));
            pa_simple_free(capture);
            return 1;
        }
        reader.push(period.data(), period.size(), [&](const audio::LevelRead& read) {
            if (++levels % 6 == 0) {
                std::printf("levels %ld level %d\n", levels, read.smoothed);
                std::fflush(stdout);
            }
        });
    }
}
