// Runs the level reader on the capture back end's own thread and hands the finished levels on.
#include "level_pump.h"

namespace audio {

void LevelPump::capture_opened(std::uint64_t capture, const CaptureFormat& format) {
    reader_.emplace(format.sample_rate, format.channels);
    batch_.clear();
    if (handlers_.opened)
        handlers_.opened(capture, format);
}

void LevelPump::capture_samples(std::uint64_t capture, const float* interleaved, std::size_t frames) {
    if (!reader_)
        return;
    ++fragments_;
    const bool paused = paused_;
    if (paused != reader_->paused()) {
        batch_.clear();
        if (paused)
            reader_->pause();
        else
            reader_->resume();
    }
    reader_->push(interleaved, frames, [this](const LevelRead& read) { batch_.push_back(read); });
    // A batch goes once full, or when one more fragment as long as this one would overfill it: with long
    // fragments (a server may round them up) each batch still leaves within the batch's time.
    const std::size_t next_reads = frames * LevelReader::reads_per_second / reader_->sample_rate();
    if (!batch_.empty() &&
        (!batched_ || batch_.size() >= batch_reads || batch_.size() + next_reads > batch_reads))
        flush(capture);
}

void LevelPump::flush(std::uint64_t capture) {
    if (handlers_.levels)
        handlers_.levels(capture, batch_);
    batch_.clear();
}

void LevelPump::capture_ended(std::uint64_t capture, CaptureEnd why, const std::string& detail) {
    reader_.reset();
    batch_.clear();
    if (handlers_.ended)
        handlers_.ended(capture, why, detail);
}

void LevelPump::sources_changed(const std::vector<Source>& sources) {
    if (handlers_.sources)
        handlers_.sources(sources);
}

} // namespace audio
