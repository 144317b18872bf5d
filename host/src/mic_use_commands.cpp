// Other applications' use of a microphone as the page calls it: streamed over a channel while it asks.
#include "mic_use_commands.h"

#include "bridge.h"
#include "commands_args.h"
#include "mic_use.h"
#include "shell_app.h"
#include "shell_window.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineView>
#include <memory>
#include <optional>

namespace murmelo::mic_use {

using nlohmann::json;
using shell::CallContext;
using shell::Respond;

namespace {

// Other applications' use of a microphone, streamed to the page while it asks; watched only then.
class MicUse final : public QObject {
public:
    static MicUse& instance() {
        static QPointer<MicUse> self;
        if (!self)
            self = new MicUse(QCoreApplication::instance());
        return *self;
    }

    void watch(shell::ShellWindow& window, shell::Channel channel) {
        if (!window_) {
            window_ = &window;
            // A document that goes can no longer hear of it.
            connect(window.view(), &QWebEngineView::loadStarted, this, [this] { stop(); });
        }
        stop();
        channel_ = channel;
        relay_ = std::make_unique<Relay>(*this, ++generation_);
        watcher_ = audio::make_mic_use_watcher(*relay_);
    }

    void stop() {
        // The watcher's thread ends before its relay goes.
        watcher_.reset();
        relay_.reset();
        channel_.reset();
    }

private:
    // Carries one watcher's events to the GUI thread, tagged so a replaced watcher's last ones are dropped.
    struct Relay final : audio::MicUseListener {
        Relay(MicUse& owner, std::uint64_t generation) : owner(owner), generation(generation) {}
        void mic_use_started(const audio::MicUser& user) override {
            owner.post(generation, json{{"started", {{"id", user.id}, {"name", user.name}}}});
        }
        void mic_use_stopped(std::uint64_t id) override { owner.post(generation, json{{"stopped", id}}); }
        void mic_use_unavailable(const std::string& why) override {
            owner.post(generation, json{{"unavailable", why}});
        }
        MicUse& owner;
        const std::uint64_t generation;
    };

    explicit MicUse(QObject* parent) : QObject(parent) {}
    ~MicUse() override { stop(); }

    void post(std::uint64_t generation, json message) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, message = std::move(message)] {
                if (channel_ && generation == generation_)
                    channel_->send(message);
            },
            Qt::QueuedConnection);
    }

    QPointer<shell::ShellWindow> window_;
    std::unique_ptr<Relay> relay_;
    std::unique_ptr<audio::MicUseWatcher> watcher_;
    std::optional<shell::Channel> channel_;
    std::uint64_t generation_ = 0;
};

} // namespace

void register_commands(shell::Builder& builder) {
    builder.command("watch_mic_use", [](const CallContext& call, const json& args, Respond respond) {
        auto decoded = commands::decode_watch_mic_use(args);
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        MicUse::instance().watch(*call.window, shell::Channel::from_id(decoded.value().channel, call.bridge));
        respond(true, nullptr);
    });
    builder.command("unwatch_mic_use", [](const CallContext&, const json&, Respond respond) {
        MicUse::instance().stop();
        respond(true, nullptr);
    });
}

} // namespace murmelo::mic_use
