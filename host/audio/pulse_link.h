// A connection to the sound server (PulseAudio, or PipeWire's pipewire-pulse) that comes back by itself,
// on a threaded main loop: made as Murmelo's client, never starting a server of its own, and made again
// half a second after it fails or the server goes. Everything here, the handlers too, runs with the loop's
// lock held: on the loop's thread, or on the owner's while it holds the lock.
#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>

namespace audio {

class PulseLink {
public:
    struct Handlers {
        // The connection is ready: subscribe and list here.
        std::function<void(pa_context*)> ready;
        // The server went away, or could not be reached; a new connection is on its way.
        std::function<void()> lost;
        // The subscription's events.
        std::function<void(pa_context*, pa_subscription_event_type_t, std::uint32_t index)> event;
    };

    PulseLink(pa_mainloop_api* api, Handlers handlers);
    ~PulseLink();
    PulseLink(const PulseLink&) = delete;
    PulseLink& operator=(const PulseLink&) = delete;

    // The connection now; null between a failure and the next try.
    pa_context* context() const { return context_; }
    bool ready() const { return context_ && pa_context_get_state(context_) == PA_CONTEXT_READY; }
    // Why the last connection failed or ended (a PA_ERR_ code), 0 while one is ready.
    int error() const { return error_; }

private:
    void connect();
    void failed(const char* call);
    void drop_context();
    void schedule_reconnect();
    static void on_reconnect(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data);
    static void on_state(pa_context* context, void* data);
    static void on_event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                         void* data);

    pa_mainloop_api* api_;
    Handlers handlers_;
    pa_context* context_ = nullptr;
    pa_time_event* retry_ = nullptr;
    int error_ = 0;
    bool was_ready_ = false; // this context's
    // Whether this outage is in the log yet: once, not at every retry.
    bool logged_ = false;
};

} // namespace audio
