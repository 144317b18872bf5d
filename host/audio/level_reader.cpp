// The read schedule over the pushed frames, and each read's two levels.
#include "level_reader.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace audio {

LevelReader::LevelReader(int sample_rate, int channels) : rate_(sample_rate), channels_(channels) {
    // At 60 Hz or more the schedule moves on by at least one frame per read, so two reads never
    // fall on the same frame count.
    if (sample_rate < reads_per_second)
        throw std::invalid_argument("sample rate too low for 60 reads a second");
    if (channels <= 0)
        throw std::invalid_argument("no channels");
    restart_schedule();
}

void LevelReader::restart_schedule() {
    reads_ = 0;
    pushed_ = 0;
    next_read_ = static_cast<std::uint64_t>(rate_) / reads_per_second;
}

void LevelReader::push(const float* interleaved, std::size_t frames, LevelSink& sink) {
    if (paused_) {
        analyser_.push(interleaved, frames, channels_);
        return;
    }
    const auto stride = static_cast<std::size_t>(channels_);
    while (frames > 0) {
        // Ends the chunk exactly at the next read, so the levels do not depend on how the samples
        // were split. At 48000 Hz a first push of 1000 frames goes in as 800, a read, then 200
        // that count towards the read at 1600.
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(frames, next_read_ - pushed_));
        analyser_.push(interleaved, n, channels_);
        interleaved += n * stride;
        frames -= n;
        pushed_ += n;
        if (pushed_ == next_read_) {
            std::array<std::uint8_t, SpectrumAnalyser::bin_count> bytes;
            analyser_.read(bytes);
            LevelRead read;
            read.raw = compute_level(bytes, rate_);
            read.smoothed = static_cast<int>(round_half_up(smoother_.update(read.raw)));
            reads_++;
            // Worked out from the read count, not by adding a fixed step, so the dropped fraction
            // never builds up: at 11025 Hz the reads fall at 183, 367, 551 and 735 frames.
            next_read_ = (reads_ + 1) * static_cast<std::uint64_t>(rate_) / reads_per_second;
            sink.level_read(read);
        }
    }
}

void LevelReader::reset() {
    paused_ = false;
    analyser_.reset();
    smoother_.reset();
    restart_schedule();
}

void LevelReader::pause() {
    paused_ = true;
}

void LevelReader::resume() {
    if (!paused_)
        return;
    paused_ = false;
    restart_schedule();
}

} // namespace audio
