// The microphone as the page calls it (ui/host/capture.ts, microphones.ts): capture in the host, levels
// streamed to the page over a channel, and the list of inputs.
#include "capture_commands.h"

#include "bridge.h"
#include "commands_args.h"
#include "level_pump.h"
#include "shell_app.h"
#include "shell_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>
#include <cstdlib>
#include <memory>
#include <optional>

namespace murmelo::capture {

using nlohmann::json;
using shell::CallContext;
using shell::Respond;

namespace {

// Why a capture ended, as the page reads it: the reason it shows a text for, and the service's own words.
json end_json(audio::CaptureEnd why, const std::string& detail) {
    // Carries microphone capture between the sound back end and the page. The back end calls the
    // handlers on its own thread; they queue the work to the GUI thread, where events of a capture
    // are matched against the current capture number, so late ones from a replaced capture are
    // dropped. A start stays pending until the capture opens, ends or is stopped, and after
    // opening, levels, stalls and the end go over its channel. Window visibility and the level
    // listener together set the fragment length, while the listener's batch size sets how many
    // reads a page message gathers.
    return json{{"reason", audio::capture_end_name(why)}, {"detail", detail}};
}

json sources_json(const std::vector<audio::Source>& sources) {
    // An explicit array, so that no sources encode as [] and not as null.
    json list = json::array();
    for (const audio::Source& s : sources)
        list.push_back(json{{"id", s.id}, {"label", s.description}, {"default", s.is_default}});
    return list;
}

// Lives on the GUI thread; the back end's thread only posts to it.
class Capture final : public QObject {
public:
    // The application object owns the instance, and the QPointer turns null once it is deleted.
    // The first call has to come from the GUI thread, because the object and its timer belong to
    // the thread that creates them.
    static Capture& instance() {
        static QPointer<Capture> capture;
        if (!capture)
            capture = new Capture(QCoreApplication::instance());
        return *capture;
    }

    void follow(shell::ShellWindow& window) {
        // capture_start calls this every time; without the check the connection would be added
        // again on each start.
        if (window_ == &window)
            return;
        window_ = &window;
        window.installEventFilter(this);
        // A document that goes (reloaded, or its renderer died) can no longer stop what it started.
        connect(window.view(), &QWebEngineView::loadStarted, this, [this] { stop(); });
        update_visibility();
    }

    // The answer does not come from here: respond is kept until opened(), ended() or stop() uses
    // it.
    void start(const std::string& source_id, shell::Channel channel, Respond respond) {
        stop();
        // Lifts a pause left from the previous capture, which stop() does not do.
        pump_.set_paused(false);
        channel_ = channel;
        pending_ = std::move(respond);
        // Events are queued to this thread, so none of them can be compared with current_ before
        // this assignment is done.
        current_ = backend_->open(source_id);
    }

    void stop() {
        // Gathered reads are dropped here, whereas ended() sends them first.
        page_batch_ = json::array();
        backend_->close();
        // Zero stands for no capture, so events still queued from the closed one no longer match.
        current_ = 0;
        channel_.reset();
        watchdog_.stop();
        // A start that is still waiting gets its one answer here; otherwise the page would wait
        // for a reply that never comes.
        if (pending_) {
            (*pending_)(false, end_json(audio::CaptureEnd::stopped, "stopped before the microphone opened"));
            pending_.reset();
        }
    }

    // Only the pump is told. The capture keeps its number and channel, so resuming needs no new
    // start.
    void pause(bool paused) { pump_.set_paused(paused); }

    void listen(std::function<void(double)> listener, std::size_t page_batch) {
        listener_ = std::move(listener);
        // A batch of 0 counts as 1, and without a listener the size goes back to 1, which sends
        // reads on without gathering.
        page_batch_reads_ = listener_ ? std::max<std::size_t>(1, page_batch) : 1;
        // Reads gathered under the old size go out now, so they stay ahead of later ones.
        flush_page();
        update_visibility();
    }

    json watch(shell::Channel channel) {
        // A new watcher replaces the one before it. The list is answered on the same thread that
        // stores changes, so no change falls between the answer and the first message.
        sources_channel_ = channel;
        return json{{"sources", sources_json(sources_)}};
    }

private:
    // handlers() runs before the members declared after pump_ exist. That works because it only
    // builds lambdas, and their use of those members is queued until later.
    explicit Capture(QObject* parent) : QObject(parent), pump_(handlers()) {
        const char* file = std::getenv("MURMELO_TEST_CAPTURE_FILE");
        backend_ = file && *file ? audio::make_file_capture(file, pump_) : audio::make_system_capture(pump_);
        sources_ = backend_->sources();
        watchdog_.setInterval(kStallCheckMs);
        connect(&watchdog_, &QTimer::timeout, this, [this] { check_flow(); });
    }

    // A source can stop sending without going away (suspended, a stalled server, a headset's dropped
    // link): a level that froze at the last voice would count those seconds in a zone nobody spoke in.
    // No fragment in two checks, about half a second (even the longest fragments come in less), is silence.
    static constexpr int kStallCheckMs = 250;

    void check_flow() {
        const std::uint64_t seen = pump_.fragments();
        // If the count stands at 40 and stays there, the next check makes still_checks_ 1 and the
        // one after makes it 2, which reports the stall. Later still checks go past 2 and report
        // nothing more. A moving count resets the counter, but the stall itself is lifted by the
        // levels handler.
        if (seen != fragments_at_check_) {
            fragments_at_check_ = seen;
            still_checks_ = 0;
            return;
        }
        if (++still_checks_ == 2 && channel_)
            set_stalled(true);
    }

    void set_stalled(bool stalled) {
        if (stalled == stalled_)
            return;
        stalled_ = stalled;
        if (channel_)
            channel_->send(json{{"stalled", stalled}});
    }

    // Closes the back end while the pump and the other members it may still reach are alive.
    ~Capture() override { backend_->close(); }

    // Each handler runs on the back end's thread and queues its work here.
    audio::LevelPump::Handlers handlers() {
        audio::LevelPump::Handlers h;
        h.opened = [this](std::uint64_t capture, const audio::CaptureFormat& format) {
            post([this, capture, format] { opened(capture, format); });
        };
        h.levels = [this](std::uint64_t capture, std::span<const audio::LevelRead> reads) {
            // The span does not own its reads, so they are copied before the work is queued.
            json batch = json::array();
            for (const audio::LevelRead& r : reads)
                batch.push_back(json::array({r.raw, r.smoothed}));
            const double last = reads.empty() ? 0 : reads.back().smoothed;
            post([this, capture, last, batch = std::move(batch)] {
                // Checked when the work runs, since the capture may have been replaced meanwhile.
                // While pending_ is set the page has no reply yet, and levels must not arrive
                // ahead of it.
                if (capture != current_ || !channel_ || pending_)
                    return;
                set_stalled(false);
                if (listener_)
                    listener_(last);
                // Sent directly only when nothing is gathered, or these reads would overtake older
                // ones.
                if (page_batch_reads_ <= 1 && page_batch_.empty())
                    return channel_->send(json{{"levels", batch}});
                for (const json& read : batch)
                    page_batch_.push_back(read);
                // The size is a minimum: with a batch of 6 and fragments of 4 reads, the first 4
                // wait and the second fragment sends all 8.
                if (page_batch_.size() >= page_batch_reads_)
                    flush_page();
            });
        };
        h.ended = [this](std::uint64_t capture, audio::CaptureEnd why, const std::string& detail) {
            post([this, capture, why, detail] { ended(capture, why, detail); });
        };
        h.sources = [this](const std::vector<audio::Source>& sources) {
            post([this, sources] {
                // Stored even when nobody watches, so that a later watch() answers with the latest
                // list.
                sources_ = sources;
                if (sources_channel_)
                    sources_channel_->send(json{{"sources", sources_json(sources_)}});
            });
        };
        return h;
    }

    void flush_page() {
        if (!page_batch_.empty() && channel_)
            channel_->send(json{{"levels", page_batch_}});
        page_batch_ = json::array();
    }

    template <class F> void post(F&& work) {
        // Queued even if the caller is already on this thread, so a handler called from inside
        // open() or close() cannot change the state halfway through. Qt discards queued work when
        // this object is destroyed.
        QMetaObject::invokeMethod(this, std::forward<F>(work), Qt::QueuedConnection);
    }

    void opened(std::uint64_t capture, const audio::CaptureFormat& format) {
        // Without a pending start there is nothing to answer, so a repeated opening is ignored.
        if (capture != current_ || !pending_)
            return;
        stalled_ = false;
        // The present count is the baseline, so fragments counted before the opening do not pass
        // for flow.
        fragments_at_check_ = pump_.fragments();
        still_checks_ = 0;
        watchdog_.start();
        (*pending_)(true, nlohmann::ordered_json{{"sample_rate", format.sample_rate}});
        pending_.reset();
    }

    void ended(std::uint64_t capture, audio::CaptureEnd why, const std::string& detail) {
        if (capture != current_)
            return;
        current_ = 0;
        watchdog_.stop();
        // Before opening, the end is the failed answer to the start command; afterwards it is a
        // message on the channel.
        if (pending_) {
            (*pending_)(false, end_json(why, detail));
            pending_.reset();
        } else if (channel_) {
            // The last reads must reach the page before the message that ends the capture.
            flush_page();
            channel_->send(json{{"ended", audio::capture_end_name(why)}, {"detail", detail}});
        }
        channel_.reset();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide ||
                                   event->type() == QEvent::WindowStateChange))
            update_visibility();
        // The event is only observed; the base class's answer lets the window handle it as usual.
        return QObject::eventFilter(watched, event);
    }

    // Nobody sees a hidden or minimised window's meters: its levels can wait for a batch.
    void update_visibility() {
        const bool seen = window_ && window_->isVisible() && !window_->isMinimized();
        pump_.set_batched(!seen);
        // The host's bar paints one level per display frame: fragments of one read each are enough, as the
        // native meter takes them.
        const std::uint64_t bar_fragment = 1'000'000 / audio::LevelReader::reads_per_second;
        // Visibility is asked first: a listener shortens the fragments only while the window is
        // seen.
        backend_->set_fragment_usec(!seen       ? audio::LevelPump::batched_fragment_usec
                                    : listener_ ? bar_fragment
                                                : audio::default_fragment_usec);
    }

    // Declared before backend_, which holds on to it: members are destroyed in reverse order, so
    // the back end goes first.
    audio::LevelPump pump_;
    std::unique_ptr<audio::CaptureBackend> backend_;
    QPointer<shell::ShellWindow> window_;
    std::uint64_t current_ = 0;
    std::optional<shell::Channel> channel_;
    std::optional<Respond> pending_;
    std::optional<shell::Channel> sources_channel_;
    std::vector<audio::Source> sources_;
    QTimer watchdog_;
    std::uint64_t fragments_at_check_ = 0;
    int still_checks_ = 0;
    bool stalled_ = false;
    std::function<void(double)> listener_;
    std::size_t page_batch_reads_ = 1;
    json page_batch_ = json::array();
};

} // namespace

void register_commands(shell::Builder& builder) {
    builder.command("capture_start", [](const CallContext& call, const json& args, Respond respond) {
        auto decoded = commands::decode_capture_start(args);
        // Bad arguments are refused before the running capture is touched.
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        Capture& capture = Capture::instance();
        // Followed before the start, so that a reload of the calling window's document releases
        // the capture.
        capture.follow(*call.window);
        capture.start(decoded.value().source_id,
                      shell::Channel::from_id(decoded.value().channel, call.bridge), std::move(respond));
    });
    builder.command("capture_stop", [](const CallContext&, const json&, Respond respond) {
        Capture::instance().stop();
        respond(true, nullptr);
    });
    builder.command("capture_pause", [](const CallContext&, const json&, Respond respond) {
        Capture::instance().pause(true);
        respond(true, nullptr);
    });
    builder.command("capture_resume", [](const CallContext&, const json&, Respond respond) {
        Capture::instance().pause(false);
        respond(true, nullptr);
    });
    builder.command("watch_microphones", [](const CallContext& call, const json& args, Respond respond) {
        auto decoded = commands::decode_watch_microphones(args);
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        respond(true,
                Capture::instance().watch(shell::Channel::from_id(decoded.value().channel, call.bridge)));
    });
}

void attach(shell::ShellWindow& main) {
    Capture::instance().follow(main);
}

void set_level_listener(std::function<void(double smoothed)> listener, std::size_t page_batch_reads) {
    Capture::instance().listen(std::move(listener), page_batch_reads);
}

} // namespace murmelo::capture
