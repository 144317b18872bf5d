// Runs the level reader on the capture back end's own thread and hands the finished levels on: each as it
// is made, or in batches while nobody sees them (a window hidden in the tray need not wake 60 times a
// second). The handlers run on the back end's thread; the caller moves them to its own.
#pragma once

#include "capture_backend.h"
#include "level_reader.h"

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace audio {

class LevelPump final : public CaptureListener {
public:
    // About 230 ms of reads: a hidden window's page wakes four times a second, and an alert still shows
    // well within half a second.
    static constexpr std::size_t batch_reads = 14;
    // The fragment a back end is asked for while batched: half a batch, so that a server rounding it up to
    // its next power of two (PipeWire's service does) still sends each batch within the batch's time.
    static constexpr std::uint64_t batched_fragment_usec =
        batch_reads * 1'000'000 / LevelReader::reads_per_second / 2;

    struct Handlers {
        std::function<void(std::uint64_t capture, const CaptureFormat& format)> opened;
        std::function<void(std::uint64_t capture, std::span<const LevelRead> reads)> levels;
        std::function<void(std::uint64_t capture, CaptureEnd why, const std::string& detail)> ended;
        std::function<void(const std::vector<Source>& sources)> sources;
    };

    explicit LevelPump(Handlers handlers) : handlers_(std::move(handlers)) { batch_.reserve(batch_reads); }

    // From any thread; takes effect with the next samples.
    void set_batched(bool batched) { batched_ = batched; }
    // Paused, the samples still fill the analyser but no level is made (the smoothing keeps its state).
    void set_paused(bool paused) { paused_ = paused; }

    // How many fragments of samples have come so far, from any thread: a count that stands still while a
    // capture is open means the source stopped sending (suspended, a stalled server, a dropped link).
    std::uint64_t fragments() const { return fragments_; }

    void capture_opened(std::uint64_t capture, const CaptureFormat& format) override;
    void capture_samples(std::uint64_t capture, const float* interleaved, std::size_t frames) override;
    void capture_ended(std::uint64_t capture, CaptureEnd why, const std::string& detail) override;
    void sources_changed(const std::vector<Source>& sources) override;

private:
    void flush(std::uint64_t capture);

    Handlers handlers_;
    std::atomic<bool> batched_{false};
    std::atomic<bool> paused_{false};
    std::atomic<std::uint64_t> fragments_{0};
    // Touched on the back end's thread only.
    std::optional<LevelReader> reader_;
    std::vector<LevelRead> batch_;
};

} // namespace audio
