// The host's own sample source for tests: a WAV file played in a loop on a thread of its own, at the pace
// of its samples, through the same road as a microphone.
#include "capture_backend.h"

#include "wav_file.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace audio {

namespace {

constexpr const char* kSourceId = "test-file";

class FileCapture final : public CaptureBackend {
public:
    FileCapture(std::string path, CaptureListener& listener) : path_(std::move(path)), listener_(listener) {
        const std::string name = std::filesystem::path(path_).filename().string();
        sources_ = {Source{kSourceId, "Test input (" + name + ")", true}};
        // The list comes as an event, on the back end's own thread, as a sound server's would.
        thread_ = std::thread([this] { listener_.sources_changed(sources_); });
    }

    ~FileCapture() override { close(); }

    std::uint64_t open(const std::string& source_id) override {
        close();
        const std::uint64_t capture = ++captures_;
        stop_ = false;
        thread_ = std::thread([this, capture, source_id] { play(capture, source_id); });
        return capture;
    }

    void close() override {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

    std::vector<Source> sources() const override { return sources_; }

private:
    void play(std::uint64_t capture, const std::string& source_id) {
        if (!source_id.empty() && source_id != kSourceId)
            return listener_.capture_ended(capture, CaptureEnd::not_found, "no source " + source_id);
        auto wav = read_wav_file(path_);
        if (!wav.is_ok())
            return listener_.capture_ended(capture, CaptureEnd::failed, wav.error());
        const WavAudio& audio = wav.value();
        const std::size_t total = audio.frames();
        if (total == 0)
            return listener_.capture_ended(capture, CaptureEnd::failed, "the file holds no samples");
        listener_.capture_opened(capture, CaptureFormat{audio.sample_rate, audio.channels});
        const auto fragment = static_cast<std::size_t>(audio.sample_rate * default_fragment_usec / 1'000'000);
        const auto channels = static_cast<std::size_t>(audio.channels);
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t delivered = 0;
        std::size_t at = 0;
        while (!stop_) {
            const std::size_t n = std::min(fragment, total - at);
            // Due once its last sample would have been heard.
            const auto due = start + std::chrono::microseconds((delivered + n) * 1'000'000 /
                                                               static_cast<std::uint64_t>(audio.sample_rate));
            std::this_thread::sleep_until(due);
            if (stop_)
                break;
            listener_.capture_samples(capture, audio.samples.data() + at * channels, n);
            delivered += n;
            at = (at + n) % total;
        }
    }

    std::string path_;
    CaptureListener& listener_;
    std::vector<Source> sources_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::uint64_t captures_ = 0;
};

} // namespace

std::unique_ptr<CaptureBackend> make_file_capture(const std::string& wav_path, CaptureListener& listener) {
    return std::make_unique<FileCapture>(wav_path, listener);
}

} // namespace audio
