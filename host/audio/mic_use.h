// Other applications recording from a microphone (a call, a voice chat, a stream), as the sound service
// sees them, so a session can start with them. One file per service behind this interface: mic_use_pulse.cpp
// (PulseAudio, and PipeWire through pipewire-pulse), mic_use_wasapi.cpp, mic_use_coreaudio.mm. Nothing is
// read from the streams: only who holds one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace audio {

struct MicUser {
    // The service's number for the stream (or the process), unique while it lasts.
    std::uint64_t id = 0;
    // What the user knows the application by.
    std::string name;
};

// Events on the watcher's own thread, never the caller's.
class MicUseListener {
public:
    virtual void mic_use_started(const MicUser& user) = 0;
    virtual void mic_use_stopped(std::uint64_t id) = 0;
    // The service tells nothing of other applications' streams (an old server, a sandbox), or no longer.
    virtual void mic_use_unavailable(const std::string& why) = 0;

protected:
    ~MicUseListener() = default;
};

class MicUseWatcher {
public:
    virtual ~MicUseWatcher() = default;
};

// Watches from now until destroyed; the listener must outlive it.
std::unique_ptr<MicUseWatcher> make_mic_use_watcher(MicUseListener& listener);

// A recording stream as the rules below see it.
struct RecordingStream {
    bool own = false;            // Murmelo's own capture (its process, or its own connection)
    bool corked = false;         // held, recording nothing
    bool on_monitor = false;     // reading the replay of an output, not a microphone
    bool marked_monitor = false; // marked by the service as a peak meter or an output's monitor
    bool from_module = false;    // made by the service itself (a loopback, an echo canceller), no client
    std::string app_id;          // the application's id, if it gives one
};

// Whether the stream is another application using a microphone: the rules the desktops' own "microphone
// in use" indicators follow. Volume applets' level meters do not count.
bool counts_as_mic_use(const RecordingStream& stream);

} // namespace audio
