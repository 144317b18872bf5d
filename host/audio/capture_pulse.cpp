// Capture through the sound server's own client library (PulseAudio, and PipeWire through pipewire-pulse)
// on its threaded main loop: the loop's thread delivers every sample and every device event.
#include "audio_log.h"
#include "capture_backend.h"
#include "pulse_link.h"
#include "source_labels.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace audio {

namespace {

class PulseCapture final : public CaptureBackend {
public:
    explicit PulseCapture(CaptureListener& listener) : listener_(listener) {
        loop_ = pa_threaded_mainloop_new();
        pa_threaded_mainloop_set_name(loop_, "murmelo-capture");
        link_.emplace(api(), PulseLink::Handlers{
                                 [this](pa_context* context) { on_ready(context); },
                                 [this] { server_lost(); },
                                 [this](pa_context*, pa_subscription_event_type_t type, std::uint32_t index) {
                                     on_event(type, index);
                                 },
                             });
        pa_threaded_mainloop_start(loop_);
    }

    ~PulseCapture() override {
        pa_threaded_mainloop_lock(loop_);
        close_locked();
        for (pa_stream* stream : closing_) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);
        }
        closing_.clear();
        link_.reset();
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        // Posted jobs that never ran die with the loop.
        for (auto* job : jobs_)
            delete job;
        pa_threaded_mainloop_free(loop_);
    }

    std::uint64_t open(const std::string& source_id) override {
        pa_threaded_mainloop_lock(loop_);
        close_locked();
        const std::uint64_t capture = ++captures_;
        if (!context() || pa_context_get_state(context()) != PA_CONTEXT_READY) {
            // A server that turns this client away (a sandbox without the permission) is a refusal.
            if (link_->error() == PA_ERR_ACCESS)
                fail_later(capture, CaptureEnd::denied, pa_strerror(PA_ERR_ACCESS));
            else
                fail_later(capture, CaptureEnd::server_gone, "no sound server is running");
        } else if (listed_ && !source_id.empty() && !listed(source_id)) {
            // A server may connect a stream whose source is missing to another one instead of failing it.
            fail_later(capture, CaptureEnd::not_found, "no source " + source_id);
        } else if (listed_ && source_id.empty() && sources().empty()) {
            // The default input would be a monitor: the game's or the call's sound metered as the voice.
            fail_later(capture, CaptureEnd::no_input, "the server lists no microphone");
        } else if (const char* call = start_stream(capture, source_id)) {
            const int error = pa_context_errno(context());
            log_failure("pulse", call, pa_strerror(error));
            close_locked();
            fail_later(capture, error == PA_ERR_ACCESS ? CaptureEnd::denied : CaptureEnd::failed,
                       pa_strerror(error));
        }
        pa_threaded_mainloop_unlock(loop_);
        return capture;
    }

    void close() override {
        pa_threaded_mainloop_lock(loop_);
        close_locked();
        pa_threaded_mainloop_unlock(loop_);
    }

    std::vector<Source> sources() const override {
        std::lock_guard lock(sources_mutex_);
        return sources_;
    }

    void set_fragment_usec(std::uint64_t usec) override {
        pa_threaded_mainloop_lock(loop_);
        if (usec != fragment_usec_) {
            fragment_usec_ = usec;
            // A stream still opening takes it once ready.
            if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY)
                apply_fragment();
        }
        pa_threaded_mainloop_unlock(loop_);
    }

private:
    struct Job {
        PulseCapture* self;
        pa_defer_event* event = nullptr;
        std::function<void()> run;
    };

    pa_mainloop_api* api() { return pa_threaded_mainloop_get_api(loop_); }

    // Runs `run` on the loop's thread at its next turn, so no event ever reaches the caller's thread.
    void post(std::function<void()> run) {
        auto* job = new Job{this, nullptr, std::move(run)};
        jobs_.push_back(job);
        job->event = api()->defer_new(api(), &PulseCapture::on_job, job);
    }

    static void on_job(pa_mainloop_api* api, pa_defer_event* event, void* data) {
        auto* job = static_cast<Job*>(data);
        api->defer_free(event);
        std::erase(job->self->jobs_, job);
        job->run();
        delete job;
    }

    bool listed(const std::string& id) const {
        std::lock_guard lock(sources_mutex_);
        return std::any_of(sources_.begin(), sources_.end(), [&](const Source& s) { return s.id == id; });
    }

    void fail_later(std::uint64_t capture, CaptureEnd why, std::string detail) {
        pending_failure_ = capture;
        post([this, capture, why, detail = std::move(detail)] {
            if (pending_failure_ != capture)
                return; // closed (or opened again) meanwhile
            pending_failure_ = 0;
            listener_.capture_ended(capture, why, detail);
        });
    }

    pa_context* context() const { return link_ ? link_->context() : nullptr; }

    void on_ready(pa_context* context) {
        const auto mask =
            static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* op = pa_context_subscribe(context, mask, nullptr, nullptr))
            pa_operation_unref(op);
        refresh();
    }

    void server_lost() {
        listed_ = false;
        if (stream_)
            end_stream(CaptureEnd::server_gone, "the sound server went away");
        publish({});
    }

    void on_event(pa_subscription_event_type_t type, std::uint32_t index) {
        auto* self = this;
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // A chosen source that goes is the end of its capture, whether or not the server kills the stream
        // itself (PipeWire's service may leave it open and silent).
        if (facility == PA_SUBSCRIPTION_EVENT_SOURCE && kind == PA_SUBSCRIPTION_EVENT_REMOVE &&
            self->stream_ && self->pinned_ && index == self->stream_source_)
            self->end_stream(CaptureEnd::source_gone, "the microphone was removed");
        self->refresh();
    }

    void refresh() {
        if (!context() || pa_context_get_state(context()) != PA_CONTEXT_READY)
            return;
        if (pa_operation* op = pa_context_get_server_info(context(), &PulseCapture::on_server_info, this))
            pa_operation_unref(op);
    }

    static void on_server_info(pa_context* context, const pa_server_info* info, void* data) {
        auto* self = static_cast<PulseCapture*>(data);
        self->default_source_ = info && info->default_source_name ? info->default_source_name : "";
        self->listing_.clear();
        if (pa_operation* op = pa_context_get_source_info_list(context, &PulseCapture::on_source, self))
            pa_operation_unref(op);
    }

    static void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* self = static_cast<PulseCapture*>(data);
        if (eol) {
            distinguish_descriptions(self->listing_);
            self->listed_ = true;
            self->publish(std::move(self->listing_));
            self->listing_.clear();
            return;
        }
        // Monitors replay what goes to an output: no microphone.
        if (!info || info->monitor_of_sink != PA_INVALID_INDEX)
            return;
        const std::string name = info->name ? info->name : "";
        std::string detail =
            info->active_port && info->active_port->description ? info->active_port->description : "";
        if (detail.empty())
            if (const char* card = pa_proplist_gets(info->proplist, "alsa.card_name"))
                detail = card;
        self->listing_.push_back(Source{name, info->description ? info->description : name,
                                        name == self->default_source_, std::move(detail)});
    }

    void publish(std::vector<Source> list) {
        {
            std::lock_guard lock(sources_mutex_);
            if (list == sources_)
                return;
            sources_ = list;
        }
        listener_.sources_changed(list);
    }

    void apply_fragment() {
        pa_buffer_attr attr = buffer_attr(*pa_stream_get_sample_spec(stream_));
        if (pa_operation* op = pa_stream_set_buffer_attr(stream_, &attr, nullptr, nullptr))
            pa_operation_unref(op);
        stream_fragment_usec_ = fragment_usec_;
    }

    pa_buffer_attr buffer_attr(const pa_sample_spec& spec) const {
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(fragment_usec_, &spec));
        return attr;
    }

    // Null once the stream is on its way, else the call that failed.
    const char* start_stream(std::uint64_t capture, const std::string& source_id) {
        // The channel count (1 here) is replaced by the source's own.
        const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, static_cast<std::uint32_t>(capture_sample_rate), 1};
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_NAME, "Voice level");
        stream_ = pa_stream_new_with_proplist(context(), "Voice level", &spec, nullptr, props);
        pa_proplist_free(props);
        if (!stream_)
            return "pa_stream_new_with_proplist";
        stream_capture_ = capture;
        opened_ = false;
        pinned_ = !source_id.empty();
        wanted_ = source_id;
        stream_source_ = PA_INVALID_INDEX;
        pa_stream_set_state_callback(stream_, &PulseCapture::on_stream_state, this);
        pa_stream_set_read_callback(stream_, &PulseCapture::on_read, this);
        pa_stream_set_moved_callback(stream_, &PulseCapture::on_moved, this);
        const pa_buffer_attr attr = buffer_attr(spec);
        stream_fragment_usec_ = fragment_usec_;
        // The source's own channels, mixed down by the analyser as the mean of them: a server's own downmix
        // may weigh them otherwise. A chosen source is that source or nothing; the default input follows
        // the system.
        auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_FIX_CHANNELS |
                                                    (pinned_ ? PA_STREAM_DONT_MOVE : PA_STREAM_NOFLAGS));
        if (pa_stream_connect_record(stream_, pinned_ ? source_id.c_str() : nullptr, &attr, flags) < 0)
            return "pa_stream_connect_record";
        return nullptr;
    }

    static void on_stream_state(pa_stream* stream, void* data) {
        auto* self = static_cast<PulseCapture*>(data);
        if (stream != self->stream_)
            return;
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            if (self->stream_fragment_usec_ != self->fragment_usec_)
                self->apply_fragment();
            self->stream_source_ = pa_stream_get_device_index(stream);
            self->channels_ = pa_stream_get_sample_spec(stream)->channels;
            // Open only once the source it got is known to be the one asked for, and a microphone.
            self->check_source();
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED: {
            const int error =
                self->context() ? pa_context_errno(self->context()) : PA_ERR_CONNECTIONTERMINATED;
            const bool server_ok = self->context() &&
                                   pa_context_get_state(self->context()) == PA_CONTEXT_READY &&
                                   error != PA_ERR_CONNECTIONTERMINATED;
            CaptureEnd why = CaptureEnd::source_gone;
            if (!server_ok)
                why = CaptureEnd::server_gone;
            else if (!self->opened_)
                why = error == PA_ERR_NOENTITY ? CaptureEnd::not_found
                      : error == PA_ERR_ACCESS ? CaptureEnd::denied
                                               : CaptureEnd::failed;
            log_failure("pulse", self->opened_ ? "the record stream" : "pa_stream_connect_record",
                        pa_strerror(error));
            self->end_stream(why, pa_strerror(error));
            break;
        }
        default:
            break;
        }
    }

    static void on_moved(pa_stream* stream, void* data) {
        auto* self = static_cast<PulseCapture*>(data);
        if (stream != self->stream_)
            return;
        self->stream_source_ = pa_stream_get_device_index(stream);
        self->check_source();
    }

    // Looks up the source the stream reads from now; on_stream_source decides what that means.
    void check_source() {
        if (pa_operation* op = pa_context_get_source_info_by_index(context(), stream_source_,
                                                                   &PulseCapture::on_stream_source, this))
            pa_operation_unref(op);
    }

    static void on_stream_source(pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* self = static_cast<PulseCapture*>(data);
        if (!self->stream_ || eol > 0)
            return;
        if (!info) {
            // The source went before it could be looked at; once open, its removal ends the capture.
            if (!self->opened_)
                self->end_stream(self->pinned_ ? CaptureEnd::not_found : CaptureEnd::failed,
                                 "the input went while it opened");
            return;
        }
        if (info->index != self->stream_source_)
            return; // an earlier look: the stream moved since
        const std::string name = info->name ? info->name : "";
        // Monitors replay what goes to an output: the game or the call, never the voice.
        const bool monitor = info->monitor_of_sink != PA_INVALID_INDEX;
        const bool other = self->pinned_ && name != self->wanted_;
        if (self->opened_) {
            if (monitor || other)
                self->end_stream(CaptureEnd::source_gone, "the stream moved to " + name);
            return;
        }
        if (monitor)
            return self->end_stream(CaptureEnd::no_input, "the default input is " + name);
        if (other)
            return self->end_stream(CaptureEnd::not_found, "the server offered " + name + " instead");
        self->opened_ = true;
        const pa_sample_spec* spec = pa_stream_get_sample_spec(self->stream_);
        self->listener_.capture_opened(self->stream_capture_,
                                       CaptureFormat{static_cast<int>(spec->rate), spec->channels});
    }

    static void on_read(pa_stream* stream, std::size_t, void* data) {
        auto* self = static_cast<PulseCapture*>(data);
        static const std::array<float, 1024> silence{};
        while (self->stream_ == stream && pa_stream_readable_size(stream) > 0) {
            const void* bytes = nullptr;
            std::size_t size = 0;
            if (pa_stream_peek(stream, &bytes, &size) < 0) {
                log_failure("pulse", "pa_stream_peek", pa_strerror(pa_context_errno(self->context())));
                return;
            }
            if (size == 0)
                return;
            if (!self->opened_) {
                // Read before its source was checked: not yet this capture's.
                pa_stream_drop(stream);
                continue;
            }
            const std::size_t frame_bytes = sizeof(float) * (self->channels_ ? self->channels_ : 1);
            std::size_t frames = size / frame_bytes;
            if (bytes) {
                self->listener_.capture_samples(self->stream_capture_, static_cast<const float*>(bytes),
                                                frames);
            } else {
                // A hole in the stream (an overrun): as long a silence.
                const std::size_t per = silence.size() / (self->channels_ ? self->channels_ : 1);
                while (frames > 0) {
                    const std::size_t n = frames < per ? frames : per;
                    self->listener_.capture_samples(self->stream_capture_, silence.data(), n);
                    frames -= n;
                }
            }
            pa_stream_drop(stream);
        }
    }

    void end_stream(CaptureEnd why, const std::string& detail) {
        const std::uint64_t capture = stream_capture_;
        close_locked();
        listener_.capture_ended(capture, why, detail);
    }

    void close_locked() {
        pending_failure_ = 0;
        if (!stream_)
            return;
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_moved_callback(stream_, nullptr, nullptr);
        if (pa_stream_get_state(stream_) == PA_STREAM_CREATING) {
            // The server refuses to disconnect a stream it is still making: it would record until we quit.
            pa_stream_set_state_callback(stream_, &PulseCapture::on_closing_state, this);
            closing_.push_back(stream_);
        } else {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        stream_ = nullptr;
    }

    static void on_closing_state(pa_stream* stream, void* data) {
        auto* self = static_cast<PulseCapture*>(data);
        switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            pa_stream_disconnect(stream);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            std::erase(self->closing_, stream);
            // Not inside the stream's own callback.
            self->post([stream] { pa_stream_unref(stream); });
            break;
        default:
            break;
        }
    }

    CaptureListener& listener_;
    pa_threaded_mainloop* loop_ = nullptr;
    std::optional<PulseLink> link_;
    std::vector<Job*> jobs_;

    pa_stream* stream_ = nullptr;
    std::uint64_t captures_ = 0;
    std::uint64_t stream_capture_ = 0;
    std::uint64_t pending_failure_ = 0;
    bool opened_ = false;
    bool pinned_ = false;
    std::string wanted_;
    // Streams closed while the server was still making them, disconnected once it has.
    std::vector<pa_stream*> closing_;
    std::uint32_t stream_source_ = PA_INVALID_INDEX;
    unsigned channels_ = 1;
    pa_usec_t fragment_usec_ = default_fragment_usec;
    // What the stream was last asked for.
    pa_usec_t stream_fragment_usec_ = default_fragment_usec;

    std::string default_source_;
    std::vector<Source> listing_;
    // Whether sources_ is the server's list (not yet, or no more, while it is away).
    bool listed_ = false;
    mutable std::mutex sources_mutex_;
    std::vector<Source> sources_;
};

} // namespace

std::unique_ptr<CaptureBackend> make_system_capture(CaptureListener& listener) {
    return std::make_unique<PulseCapture>(listener);
}

} // namespace audio
