// The mini bar in the main window's place of the web view, between the page's record and the host's levels.
#include "bar_host.h"

#include "bar_widget.h"
#include "bridge.h"
#include "capture_commands.h"
#include "shell_app.h"
#include "shell_window.h"

#include <QPointer>
#include <QWebEngineView>
#include <optional>

namespace murmelo::mini_bar {

using nlohmann::json;
using shell::CallContext;
using shell::Respond;

namespace {

// While the bar shows, the page takes its levels in batches of four reads (67 ms): its zone, which colours
// the bar, follows within 100 ms (50 ms at most in the bench), at a quarter of the messages.
constexpr std::size_t kPageBatchReads = 4;

struct Shown {
    QPointer<BarWidget> bar;
    QPointer<shell::ShellWindow> window;
    std::optional<shell::Channel> channel;
};

Shown& shown() {
    static Shown s;
    return s;
}

BarWidget& bar_for(shell::ShellWindow& window) {
    Shown& s = shown();
    if (!s.bar || s.window != &window) {
        s.window = &window;
        s.bar = new BarWidget();
        s.bar->setObjectName(QStringLiteral("miniBar"));
        s.bar->setAccessibleName(QStringLiteral("Murmelo"));
        QObject::connect(s.bar, &BarWidget::action, s.bar, [](BarAction a) {
            if (shown().channel)
                shown().channel->send(json{{"action", action_name(a)}});
        });
        QObject::connect(s.bar, &BarWidget::key, s.bar, [](const QString& key, bool repeat) {
            if (shown().channel)
                shown().channel->send(json{{"key", key.toStdString()}, {"repeat", repeat}});
        });
        // A document that goes (reloaded, or its renderer died) can no longer run the bar: its page shows.
        QObject::connect(window.view(), &QWebEngineView::loadStarted, s.bar, [w = QPointer(&window)] {
            if (w)
                hide(*w);
        });
    }
    return *s.bar;
}

} // namespace

void hide(shell::ShellWindow& window) {
    Shown& s = shown();
    if (s.window != &window || !s.bar || window.face() != s.bar)
        return;
    window.show_face(nullptr);
    capture::set_level_listener({}, 0);
    s.channel.reset();
}

void register_commands(shell::Builder& builder) {
    builder.command("set_mini_bar", [](const CallContext& call, const json& args, Respond respond) {
        if (!args.is_object() || !args.contains("state"))
            return respond(false, "invalid args for command set_mini_bar: expected a state record or null");
        const json& record = args["state"];
        if (record.is_null()) {
            hide(*call.window);
            return respond(true, nullptr);
        }
        auto decoded = decode_bar_state(record);
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        if (auto it = args.find("channel"); it != args.end()) {
            auto channel = shell::Channel::from_arg(*it, call.bridge);
            if (!channel)
                return respond(false, "invalid args for command set_mini_bar: channel is no channel");
            shown().channel = channel;
        }
        BarWidget& bar = bar_for(*call.window);
        bar.set_state(decoded.value());
        if (call.window->face() != &bar) {
            call.window->show_face(&bar);
            QPointer<BarWidget> target(&bar);
            capture::set_level_listener(
                [target](double level) {
                    if (target)
                        target->set_level(level);
                },
                kPageBatchReads);
        }
        respond(true, nullptr);
    });
}

} // namespace murmelo::mini_bar
