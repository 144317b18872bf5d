// The level pump on a back end's own thread, fed by the WAV file back end: levels as the reader makes them,
// in batches while nobody looks, none while paused, and a missing source reported as such.
#include "audio_test_support.h"
#include "capture_backend.h"
#include "level_pump.h"
#include "wav_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the pump's handlers saw, from the back end's thread, with a way to wait for a condition on it.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::size_t> batches; // reads per handler call
    std::vector<audio::LevelRead> reads;
    std::vector<audio::CaptureEnd> ends;
    std::vector<std::vector<audio::Source>> lists;
    int opened = 0;

    audio::LevelPump::Handlers handlers() {
        audio::LevelPump::Handlers h;
        h.opened = [this](std::uint64_t, const audio::CaptureFormat&) { note([&] { opened++; }); };
        h.levels = [this](std::uint64_t, std::span<const audio::LevelRead> r) {
            note([&] {
                batches.push_back(r.size());
                reads.insert(reads.end(), r.begin(), r.end());
            });
        };
        h.ended = [this](std::uint64_t, audio::CaptureEnd why, const std::string&) {
            note([&] { ends.push_back(why); });
        };
        h.sources = [this](const std::vector<audio::Source>& s) { note([&] { lists.push_back(s); }); };
        return h;
    }

    template <class F> void note(F&& f) {
        std::lock_guard lock(mutex);
        f();
        changed.notify_all();
    }

    template <class P> bool wait(P&& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 60s, done);
    }
};

std::string write_fixture(const signals::TempDir& dir, audio::WavAudio& wav) {
    wav.sample_rate = 48000;
    wav.channels = 2;
    wav.samples = signals::tone_and_noise(48000, 2, 24000, 700, 0.3, 0.05);
    const std::string path = (dir.path() / "voice.wav").string();
    EXPECT_TRUE(audio::write_wav_file(path, wav, true).is_ok());
    return path;
}

TEST(LevelPump, GivesTheReadersLevelsOneByOneAndInBatchesWhileHidden) {
    signals::TempDir dir;
    audio::WavAudio wav;
    const std::string path = write_fixture(dir, wav);
    // What a reader makes of the same samples: half a second, 30 reads.
    std::vector<audio::LevelRead> expected;
    audio::LevelReader reader(wav.sample_rate, wav.channels);
    reader.push(wav.samples.data(), wav.frames(), [&](const audio::LevelRead& r) { expected.push_back(r); });
    ASSERT_EQ(expected.size(), 30u);

    Seen seen;
    audio::LevelPump pump(seen.handlers());
    auto backend = audio::make_file_capture(path, pump);
    ASSERT_TRUE(seen.wait([&] { return !seen.lists.empty(); }));
    ASSERT_EQ(seen.lists.back().size(), 1u);
    EXPECT_TRUE(seen.lists.back()[0].is_default);

    backend->open("");
    ASSERT_TRUE(seen.wait([&] { return seen.reads.size() >= 30; }));
    {
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.opened, 1);
        EXPECT_EQ(std::vector(seen.reads.begin(), seen.reads.begin() + 30), expected);
        for (std::size_t n : seen.batches)
            EXPECT_EQ(n, 1u);
        seen.batches.clear();
    }

    pump.set_batched(true);
    ASSERT_TRUE(seen.wait([&] { return seen.batches.size() >= 3; }));
    {
        std::lock_guard lock(seen.mutex);
        // The read or so already on its way when batching began may come alone; batches after it are whole.
        for (std::size_t i = 1; i < seen.batches.size(); i++)
            EXPECT_EQ(seen.batches[i], audio::LevelPump::batch_reads);
    }
    backend->close();
    const std::size_t after_close = [&] {
        std::lock_guard lock(seen.mutex);
        return seen.reads.size();
    }();
    // Reopened: a new reader, so the first read is again the recording's first.
    seen.note([&] { seen.reads.clear(); });
    pump.set_batched(false);
    backend->open("test-file");
    ASSERT_TRUE(seen.wait([&] { return !seen.reads.empty(); }));
    EXPECT_GT(after_close, 0u);
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.reads.front(), expected.front());
    EXPECT_EQ(seen.opened, 2);
}

// Passes every event on to the pump and counts the sample frames, so a test can wait for samples to pass.
struct CountingListener final : audio::CaptureListener {
    CountingListener(audio::LevelPump& pump, Seen& seen) : pump(pump), seen(seen) {}
    void capture_opened(std::uint64_t c, const audio::CaptureFormat& f) override {
        pump.capture_opened(c, f);
    }
    void capture_samples(std::uint64_t c, const float* s, std::size_t n) override {
        pump.capture_samples(c, s, n);
        seen.note([&] { frames += n; });
    }
    void capture_ended(std::uint64_t c, audio::CaptureEnd w, const std::string& d) override {
        pump.capture_ended(c, w, d);
    }
    void sources_changed(const std::vector<audio::Source>& s) override { pump.sources_changed(s); }
    audio::LevelPump& pump;
    Seen& seen;
    std::size_t frames = 0; // under seen.mutex
};

TEST(LevelPump, SendsEachBatchWithinTheBatchsTimeWhateverTheFragments) {
    // Fragments of 10 ms, of the half batch asked for while hidden, of a server rounding that up to 8192
    // frames, and of one rounding a whole batch up to 16384: reads per batch (a fragment of 8192 holds 10 or
    // 11 reads), never a fragment split.
    struct Case {
        std::size_t fragment_frames;
        std::size_t fewest, most;
    };
    for (const Case c : {Case{480, 14, 14}, Case{5600, 14, 14}, Case{8192, 10, 11}, Case{16384, 20, 21}}) {
        SCOPED_TRACE(c.fragment_frames);
        Seen seen;
        audio::LevelPump pump(seen.handlers());
        pump.set_batched(true);
        pump.capture_opened(1, audio::CaptureFormat{48000, 1});
        const std::vector<float> fragment(c.fragment_frames, 0.1f);
        // Six seconds of samples: 360 reads.
        for (std::size_t pushed = 0; pushed < 6 * 48000; pushed += c.fragment_frames)
            pump.capture_samples(1, fragment.data(), c.fragment_frames);
        ASSERT_GE(seen.batches.size(), 10u);
        for (std::size_t n : seen.batches) {
            EXPECT_GE(n, c.fewest);
            EXPECT_LE(n, c.most);
        }
    }
}

TEST(LevelPump, MakesNoLevelsWhilePausedAndGoesOnAfter) {
    signals::TempDir dir;
    audio::WavAudio wav;
    const std::string path = write_fixture(dir, wav);
    Seen seen;
    audio::LevelPump pump(seen.handlers());
    CountingListener counting(pump, seen);
    auto backend = audio::make_file_capture(path, counting);
    backend->open("");
    ASSERT_TRUE(seen.wait([&] { return seen.reads.size() >= 2; }));
    pump.set_paused(true);
    std::size_t reads = 0, frames = 0;
    seen.note([&] { frames = counting.frames; });
    // A read's worth of samples may already be past the check; after that, a fifth of a second of samples
    // makes none.
    ASSERT_TRUE(seen.wait([&] { return counting.frames >= frames + 800; }));
    seen.note([&] { reads = seen.reads.size(), frames = counting.frames; });
    ASSERT_TRUE(seen.wait([&] { return counting.frames >= frames + 9600; }));
    seen.note([&] { EXPECT_EQ(seen.reads.size(), reads); });
    pump.set_paused(false);
    ASSERT_TRUE(seen.wait([&] { return seen.reads.size() >= reads + 2; }));
}

TEST(FileCapture, ReportsASourceItDoesNotHaveAsNotFound) {
    signals::TempDir dir;
    audio::WavAudio wav;
    const std::string path = write_fixture(dir, wav);
    Seen seen;
    audio::LevelPump pump(seen.handlers());
    auto backend = audio::make_file_capture(path, pump);
    backend->open("alsa_input.gone");
    ASSERT_TRUE(seen.wait([&] { return !seen.ends.empty(); }));
    EXPECT_EQ(seen.ends, std::vector{audio::CaptureEnd::not_found});
    EXPECT_EQ(seen.opened, 0);
    backend = audio::make_file_capture((dir.path() / "missing.wav").string(), pump);
    backend->open("");
    ASSERT_TRUE(seen.wait([&] { return seen.ends.size() == 2; }));
    EXPECT_EQ(seen.ends.back(), audio::CaptureEnd::failed);
}

} // namespace
