// Turns a microphone's samples into levels: one read of the analyser every 1/60 s of the samples' own
// time, each read's level raw (for calibration) and smoothed (for the meter). No clocks: the sequence of
// levels depends on the samples alone.
#pragma once

#include "level_maths.h"
#include "spectrum_analyser.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace audio {

struct LevelRead {
    int raw = 0;      // compute_level of the read's bytes
    int smoothed = 0; // raw through the smoother (alpha 0.3)
    friend bool operator==(const LevelRead&, const LevelRead&) = default;
};

// Receives each read as it is made, on the thread that pushes.
class LevelSink {
public:
    virtual void level_read(const LevelRead& read) = 0;

protected:
    ~LevelSink() = default;
};

// Not thread-safe: one capture thread pushes, resets, pauses and resumes it.
class LevelReader {
public:
    static constexpr int reads_per_second = 60;

    // Throws std::invalid_argument for a rate below 60 Hz or no channels.
    LevelReader(int sample_rate, int channels);

    int sample_rate() const { return rate_; }
    int channels() const { return channels_; }

    // Read k (k = 1, 2, ...) since the last reset() or resume() falls once floor(k * rate / 60) frames
    // have been pushed, so rates that 60 does not divide keep their exact average pace.
    void push(const float* interleaved, std::size_t frames, LevelSink& sink);

    // The same with any callable taking a const LevelRead&; allocates nothing.
    template <class F>
        requires std::is_invocable_v<F&, const LevelRead&>
    void push(const float* interleaved, std::size_t frames, F&& on_read) {
        struct Adapter final : LevelSink {
            explicit Adapter(F& f) : f(f) {}
            void level_read(const LevelRead& read) override { f(read); }
            F& f;
        } adapter(on_read);
        push(interleaved, frames, static_cast<LevelSink&>(adapter));
    }

    // A new capture start: no samples, the spectrum's smoothing from zeros, the smoother forgotten.
    void reset();

    // Paused, samples still fill the analyser but no read is made, so the spectrum's smoothing and the
    // smoother keep their state; resume() restarts the schedule, the first read 1/60 s after it.
    void pause();
    void resume();
    bool paused() const { return paused_; }

private:
    void restart_schedule();

    int rate_;
    int channels_;
    SpectrumAnalyser analyser_;
    ExponentialSmoother smoother_{0.3};
    bool paused_ = false;
    std::uint64_t reads_ = 0;     // reads since the schedule restarted
    std::uint64_t pushed_ = 0;    // frames since the schedule restarted
    std::uint64_t next_read_ = 0; // frame count at which the next read falls
};

} // namespace audio
