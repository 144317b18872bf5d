// A sound-server connection that comes back by itself.
#include "pulse_link.h"

#include "audio_log.h"

#include <utility>

namespace audio {

namespace {
// Waiting for a server that went away (or never came) is the one thing done on a timer.
constexpr pa_usec_t kReconnectUsec = 500 * PA_USEC_PER_MSEC;
} // namespace

// Connects at once, so the lost handler may run before the constructor returns.
PulseLink::PulseLink(pa_mainloop_api* api, Handlers handlers) : api_(api), handlers_(std::move(handlers)) {
    connect();
}

PulseLink::~PulseLink() {
    // The timer holds a pointer to this object, so it must go before the object does.
    if (retry_)
        api_->time_free(retry_);
    drop_context();
}

void PulseLink::connect() {
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Murmelo");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "com.quillfen.murmelo");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "com.quillfen.murmelo");
    context_ = pa_context_new_with_proplist(api_, "Murmelo", props);
    was_ready_ = false;
    // The context keeps its own copy of the properties.
    pa_proplist_free(props);
    pa_context_set_state_callback(context_, &PulseLink::on_state, this);
    pa_context_set_subscribe_callback(context_, &PulseLink::on_event, this);
    // Never start a server of our own: one the user stopped stays stopped.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        failed("pa_context_connect");
        if (handlers_.lost)
            handlers_.lost();
        schedule_reconnect();
    }
}

void PulseLink::failed(const char* call) {
    error_ = pa_context_errno(context_);
    if (error_ == PA_OK)
        error_ = PA_ERR_CONNECTIONTERMINATED;
    // Logged once per outage, as a retry every half second would otherwise write up to 120 lines a
    // minute. Reaching the ready state allows the next one.
    if (!logged_)
        log_failure("pulse", call, pa_strerror(error_), LogLevel::info);
    logged_ = true;
}

void PulseLink::drop_context() {
    if (!context_)
        return;
    // The callbacks are cleared first because disconnecting changes the state, and on_state would
    // take that for a loss and schedule another attempt.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
}

void PulseLink::schedule_reconnect() {
    // One timer at a time: a second failure reported for the same attempt changes nothing.
    if (retry_)
        return;
    timeval when{};
    pa_gettimeofday(&when);
    pa_timeval_add(&when, kReconnectUsec);
    retry_ = api_->time_new(api_, &when, &PulseLink::on_reconnect, this);
}

void PulseLink::on_reconnect(pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data) {
    auto* self = static_cast<PulseLink*>(data);
    // The event is freed and retry_ cleared before connecting, so that a failure in connect() can
    // set a new timer and the destructor does not free this one again.
    api->time_free(event);
    self->retry_ = nullptr;
    self->drop_context();
    self->connect();
}

void PulseLink::on_state(pa_context* context, void* data) {
    auto* self = static_cast<PulseLink*>(data);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        self->error_ = 0;
        self->logged_ = false;
        self->was_ready_ = true;
        if (self->handlers_.ready)
            self->handlers_.ready(context);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        // was_ready_ tells a connection that broke from one that was never made, so the log names
        // the right step.
        self->failed(self->was_ready_ ? "the server connection" : "pa_context_connect");
        if (self->handlers_.lost)
            self->handlers_.lost();
        // The context is dropped on the next turn, outside its own callback.
        self->schedule_reconnect();
        break;
    // The states on the way to ready need no action.
    default:
        break;
    }
}

void PulseLink::on_event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                         void* data) {
    auto* self = static_cast<PulseLink*>(data);
    if (self->handlers_.event)
        self->handlers_.event(context, type, index);
}

} // namespace audio
