// Other applications' recording streams through the sound server's own client library (PulseAudio, and
// PipeWire through pipewire-pulse): its source-output events, on a threaded main loop of the watcher's own.
#include "audio_log.h"
#include "mic_use.h"
#include "pulse_link.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace audio {

namespace {

// A missing list and a missing key both give an empty string, so callers can compare the result
// without a null check.
std::string prop(const pa_proplist* props, const char* key) {
    const char* value = props ? pa_proplist_gets(props, key) : nullptr;
    return value ? value : "";
}

// Once the loop runs, the link's handlers and the query callbacks run on its thread, so sources_
// and users_ need no lock of their own.
class PulseMicUse final : public MicUseWatcher {
public:
    explicit PulseMicUse(MicUseListener& listener) : listener_(listener), pid_(std::to_string(::getpid())) {
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_set_name(loop_, "murmelo-mic-use");
        // Built before the loop's thread starts, so no lock is needed here. The link connects at
        // once and may call lost() before emplace returns; users_ is still empty then, so the
        // listener hears nothing.
        link_.emplace(api(), PulseLink::Handlers{
                                 [this](pa_context* context) { on_ready(context); },
                                 [this] { lost(); },
                                 [this](pa_context* context, pa_subscription_event_type_t type,
                                        std::uint32_t index) { on_event(context, type, index); },
                             });
        pa_threaded_mainloop_start(loop_);
    }

    ~PulseMicUse() override {
        // The link's context and timer belong to the loop, so they are torn down under its lock.
        // The lock must be given back before the stop, which waits for the loop's thread, and that
        // thread needs the lock to finish.
        pa_threaded_mainloop_lock(loop_);
        link_.reset();
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

private:
    pa_mainloop_api* api() { return pa_threaded_mainloop_get_api(loop_); }

    void on_ready(pa_context* context) {
        // Source events are asked for too, because a stream is judged by whether its source is a
        // monitor.
        const auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT |
                                                              PA_SUBSCRIPTION_MASK_SOURCE);
        // Dropping the reference does not cancel the request; the callback still comes.
        if (pa_operation* op = pa_context_subscribe(context, mask, &PulseMicUse::on_subscribed, this))
            pa_operation_unref(op);
        else
            unavailable("pa_context_subscribe", context, "");
    }

    void unavailable(const char* call, pa_context* context, const std::string& why) {
        const char* error = pa_strerror(pa_context_errno(context));
        log_failure("pulse", call, error);
        listener_.mic_use_unavailable(why + error);
    }

    // Every stream went with the server.
    void lost() {
        // Indexes belong to one server connection, so nothing learnt from the old one may be used
        // to judge streams on the next.
        sources_.clear();
        forget_all();
    }

    static void on_subscribed(pa_context* context, int success, void* data) {
        auto* self = static_cast<PulseMicUse*>(data);
        if (!success) {
            self->unavailable("pa_context_subscribe", context, "the sound server sends no stream events: ");
            return;
        }
        // The inputs first, so each stream already in place is judged by what it reads from.
        if (pa_operation* op = pa_context_get_source_info_list(context, &PulseMicUse::on_source, self))
            pa_operation_unref(op);
        if (pa_operation* op =
                pa_context_get_source_output_info_list(context, &PulseMicUse::on_source_output, self))
            pa_operation_unref(op);
    }

    // An event carries only an index. New and changed objects are therefore queried again and
    // judged in the callbacks, while a removal is handled at once, as there is nothing left to
    // query.
    void on_event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index) {
        auto* self = this;
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
            if (kind == PA_SUBSCRIPTION_EVENT_REMOVE)
                self->sources_.erase(index);
            else if (pa_operation* op =
                         pa_context_get_source_info_by_index(context, index, &PulseMicUse::on_source, self))
                pa_operation_unref(op);
        } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT) {
            if (kind == PA_SUBSCRIPTION_EVENT_REMOVE)
                self->stopped(index);
            else if (pa_operation* op = pa_context_get_source_output_info(
                         context, index, &PulseMicUse::on_source_output, self))
                pa_operation_unref(op);
        }
    }

    static void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* self = static_cast<PulseMicUse*>(data);
        // A list ends with one more call that has eol set and no info, and a failed query, such as
        // for an object already gone, also arrives without info.
        if (eol || !info)
            return;
        self->sources_[info->index] = info->monitor_of_sink != PA_INVALID_INDEX;
    }

    static void on_source_output(pa_context* context, const pa_source_output_info* info, int eol,
                                 void* data) {
        auto* self = static_cast<PulseMicUse*>(data);
        if (eol || !info)
            return;
        RecordingStream stream;
        // The process id catches any stream of this process that states it, and the client index
        // catches this connection's own streams even without that property.
        stream.own = prop(info->proplist, PA_PROP_APPLICATION_PROCESS_ID) == self->pid_ ||
                     info->client == pa_context_get_index(context);
        stream.corked = info->corked != 0;
        // A source not in the map yet is taken for a microphone.
        auto source = self->sources_.find(info->source);
        stream.on_monitor = source != self->sources_.end() && source->second;
        stream.marked_monitor = pa_proplist_contains(info->proplist, "stream.capture.sink") == 1 ||
                                pa_proplist_contains(info->proplist, "stream.monitor") == 1;
        stream.from_module = info->client == PA_INVALID_INDEX;
        stream.app_id = prop(info->proplist, PA_PROP_APPLICATION_ID);
        // Runs for changes as well as new streams: one that counted and is then corked is reported
        // as stopped here, and as started again once it is uncorked.
        if (!counts_as_mic_use(stream))
            return self->stopped(info->index);
        // Change events also come for streams that already count; the insert fails for those, so
        // each start is reported once.
        if (!self->users_.insert(info->index).second)
            return;
        // Falls back to the program's file name; the name stays empty if the stream gives neither.
        std::string name = prop(info->proplist, PA_PROP_APPLICATION_NAME);
        if (name.empty())
            name = prop(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
        self->listener_.mic_use_started(MicUser{info->index, name});
    }

    // Does nothing for a stream that never counted, so every stop reported here matches an earlier
    // start.
    void stopped(std::uint32_t index) {
        if (users_.erase(index))
            listener_.mic_use_stopped(index);
    }

    void forget_all() {
        for (std::uint32_t index : users_)
            listener_.mic_use_stopped(index);
        users_.clear();
    }

    MicUseListener& listener_;
    const std::string pid_;
    pa_threaded_mainloop* loop_ = nullptr;
    std::optional<PulseLink> link_;
    // Each input by index: whether it replays an output.
    std::map<std::uint32_t, bool> sources_;
    // The streams that count now.
    std::set<std::uint32_t> users_;
};

} // namespace

std::unique_ptr<MicUseWatcher> make_mic_use_watcher(MicUseListener& listener) {
    return std::make_unique<PulseMicUse>(listener);
}

} // namespace audio
