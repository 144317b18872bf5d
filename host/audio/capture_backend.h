// Microphone capture behind one small interface; each platform's sound service has its own file
// (capture_pulse.cpp, capture_coreaudio.mm, capture_wasapi.cpp) chosen in CMake, and capture_file.cpp
// plays a WAV file for tests. A back end only delivers samples and device events; the level maths lives
// above it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace audio {

// One input the user can choose. `id` is the sound service's stable name for it, the same at every start.
struct Source {
    std::string id;
    std::string description;
    bool is_default = false;
    // What tells it from an input described alike (its port or card), if the service says; may be empty.
    std::string detail;
    friend bool operator==(const Source&, const Source&) = default;
};

struct CaptureFormat {
    int sample_rate = 0;
    int channels = 0;
};

// Why a capture ended (or never opened). Each has its own text for the user, so each tells them what to do.
enum class CaptureEnd {
    not_found,   // no source with the asked-for id (or the service offered another one in its place)
    no_input,    // no microphone at all: the default input is none, or only replays an output
    denied,      // the system refused access to the microphone (where it asks the user)
    failed,      // the service failed to open it for another reason
    source_gone, // the captured source was removed, or the default moved to something that is no microphone
    server_gone, // the sound service is not running, or went away
    stopped,     // closed before it opened, by a stop or a newer start: no failure
};

const char* capture_end_name(CaptureEnd end);

// The rate every system back end captures at, whatever the device's own: the system resamples, so a source
// at 44.1 or 96 kHz reads as the same voice.
inline constexpr int capture_sample_rate = 48000;

// A fragment's length unless set otherwise: each level reaches a watcher within a display frame.
inline constexpr std::uint64_t default_fragment_usec = 10'000;

// Events of a back end, all on the back end's own thread, never on the caller's. `capture` is the number
// open() answered, so a listener can tell an old capture's events from the current one's.
class CaptureListener {
public:
    virtual void capture_opened(std::uint64_t capture, const CaptureFormat& format) = 0;
    // Interleaved 32-bit float samples, -1..1, of the device's own channels (downmix() in level_maths.h
    // makes them one), in small fragments (about 10 ms, unless set otherwise).
    virtual void capture_samples(std::uint64_t capture, const float* interleaved, std::size_t frames) = 0;
    // After this no more events of that capture arrive.
    virtual void capture_ended(std::uint64_t capture, CaptureEnd why, const std::string& detail) = 0;
    // The whole list of inputs, monitors of outputs left out; empty while the service is away.
    virtual void sources_changed(const std::vector<Source>& sources) = 0;

protected:
    ~CaptureListener() = default;
};

class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;

    // Opens the source with this id, or the system's default input for "" (which then follows the
    // system to its next default). Returns at once; capture_opened or capture_ended tells how it went.
    // An open capture is closed first: one capture at a time.
    virtual std::uint64_t open(const std::string& source_id) = 0;

    // Closes the capture, if any. No event of it arrives once this returns.
    virtual void close() = 0;

    // The latest list, as sources_changed last gave it.
    virtual std::vector<Source> sources() const = 0;

    // How long the fragments may be, for this capture and the next: short while the levels are watched,
    // longer while nobody sees them (fewer wake-ups of this process and of the sound service). A hint that
    // every system back end takes (the service may round it; an open capture takes it within a fragment or
    // two); the test file keeps its own.
    virtual void set_fragment_usec(std::uint64_t) {}
};

// The platform's sound service. The listener must outlive the back end.
std::unique_ptr<CaptureBackend> make_system_capture(CaptureListener& listener);

// Plays a WAV file in a loop at its own pace (one fragment per 10 ms of its samples), listed as one source.
std::unique_ptr<CaptureBackend> make_file_capture(const std::string& wav_path, CaptureListener& listener);

} // namespace audio
