// The IPC bridge between a window's document and the host.
#include "bridge.h"

#include "channel_arg.h"
#include "error_text.h"
#include "shell_window.h"

#include <QWebEnginePage>

namespace shell {

using nlohmann::json;

// Gives no channel when base::channel_id finds no id in the value, so callers must test the result
// before sending.
std::optional<Channel> Channel::from_arg(const json& value, Bridge* bridge) {
    const std::optional<double> id = base::channel_id(value);
    if (!id)
        return std::nullopt;
    return from_id(*id, bridge);
}

Channel Channel::from_id(double id, Bridge* bridge) {
    Channel c;
    c.bridge_ = bridge;
    c.id_ = id;
    return c;
}

void Channel::send(const json& message) const {
    // The QPointer turns null when the bridge is destroyed, so a stream may outlive its window:
    // later messages are dropped and the sender is not told.
    if (bridge_)
        bridge_->send_to_channel(id_, message);
}

void Dispatcher::dispatch(const CallContext& context, const QString& window_label, const std::string& name,
                          const json& args, Respond respond) const {
    // Commands are matched first and never reach permission_, so an operation that needs the check
    // has to be registered with add_operation.
    if (auto it = commands_.find(name); it != commands_.end()) {
        it->second(context, args, std::move(respond));
        return;
    }
    if (name.rfind("plugin:", 0) == 0) {
        // With no permission function set, every operation is refused; the test also keeps an
        // empty std::function from being called, which would throw. Refusing before the lookup
        // gives the same text whether or not the operation exists.
        if (!permission_ || !permission_(window_label, name)) {
            respond(false, base::error_text::not_allowed(name));
            return;
        }
        if (auto it = operations_.find(name); it != operations_.end()) {
            it->second(context, args, std::move(respond));
            return;
        }
        respond(false, "Command " + name + " is not supported by this host");
        return;
    }
    respond(false, "Command " + name + " not found");
}

// The window is the QObject parent and deletes the bridge with itself. The dispatcher is held by
// reference and must outlive the bridge.
Bridge::Bridge(const Dispatcher& dispatcher, ShellWindow* window, QWebEnginePage* page, AppOrigin origin,
               QString trusted_label)
    : QObject(window), dispatcher_(dispatcher), window_(window), page_(page), origin_(std::move(origin)),
      trusted_label_(std::move(trusted_label)) {}

void Bridge::call(double id, const QString& name, const QString& args_json) {
    // A handler may keep respond and answer later; the weak pointer turns an answer after the
    // bridge's end into a no-op.
    QPointer<Bridge> self(this);
    Respond respond = [self, id](bool ok, const nlohmann::ordered_json& value) {
        if (self && id != 0)
            emit self->reply(
                id, ok, QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace)));
    };
    const std::string command = name.toStdString();
    // Only the executable's own document in the trusted window is answered; a page that navigated
    // elsewhere keeps the transport but loses the host.
    if (!window_ || !page_ || !origin_.matches(page_->url()) || window_->label() != trusted_label_) {
        // A window or page already destroyed also ends here, since || stops at the null test
        // before either pointer is used.
        respond(false, "Command " + command + " refused: the calling document is not the application's own");
        return;
    }
    // A call without arguments reaches its handler as {}, but other valid JSON, such as null or an
    // array, is passed on as it is.
    json args = json::object();
    if (!args_json.isEmpty()) {
        args = json::parse(args_json.toStdString(), nullptr, false);
        if (args.is_discarded()) {
            respond(false, base::error_text::invalid_call(command, "the arguments are not JSON"));
            return;
        }
    }
    // The context holds raw pointers, so a handler that works on after returning needs its own
    // guard, as Channel has.
    dispatcher_.dispatch(CallContext{window_.data(), this}, window_->label(), command, args,
                         std::move(respond));
}

void Bridge::send_to_channel(double channel_id, const json& message) {
    // The replace handler swaps invalid UTF-8 for U+FFFD where dump would otherwise throw. Plain
    // json sorts its keys, so {"b":1,"a":2} leaves as {"a":2,"b":1}, unlike answers.
    emit channelMessage(channel_id,
                        QString::fromStdString(message.dump(-1, ' ', false, json::error_handler_t::replace)));
}

} // namespace shell
