// The IPC bridge between a window's document and the host: named calls with JSON arguments and
// answers, streamed channels, and the per-window permission check on "plugin:" operations.
#pragma once

#include "app_scheme.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class QWebEnginePage;

namespace shell {

class Bridge;
class ShellWindow;

// A channel the document passed as an argument ({"__channel": id}); messages stream back to it.
class Channel {
public:
    static std::optional<Channel> from_arg(const nlohmann::json& value, Bridge* bridge);
    // The channel an argument decoder found in a call's arguments (base::channel_id).
    static Channel from_id(double id, Bridge* bridge);
    void send(const nlohmann::json& message) const;

private:
    QPointer<Bridge> bridge_;
    double id_ = 0;
};

struct CallContext {
    ShellWindow* window;
    Bridge* bridge;
};

// Called exactly once with the answer (ok) or the error text (not ok, value is a string). Answers keep
// their key order.
using Respond = std::function<void(bool ok, const nlohmann::ordered_json& value)>;
using Handler = std::function<void(const CallContext& context, const nlohmann::json& args, Respond respond)>;

class Dispatcher {
public:
    // Decides whether the window with this label may call a "plugin:" operation.
    using Permission = std::function<bool(const QString& window_label, const std::string& operation)>;

    void set_permission(Permission permission) { permission_ = std::move(permission); }
    void add_command(const std::string& name, Handler handler) { commands_[name] = std::move(handler); }
    void add_operation(const std::string& name, Handler handler) { operations_[name] = std::move(handler); }

    void dispatch(const CallContext& context, const QString& window_label, const std::string& name,
                  const nlohmann::json& args, Respond respond) const;

private:
    Permission permission_;
    std::map<std::string, Handler> commands_;
    std::map<std::string, Handler> operations_;
};

// Published to one page as the web channel object "bridge".
class Bridge : public QObject {
    Q_OBJECT
public:
    Bridge(const Dispatcher& dispatcher, ShellWindow* window, QWebEnginePage* page, AppOrigin origin,
           QString trusted_label);

    // id 0 asks for no answer. The page's origin, not anything the page says, decides who is calling.
    Q_INVOKABLE void call(double id, const QString& name, const QString& args_json);

    void send_to_channel(double channel_id, const nlohmann::json& message);

signals:
    void reply(double id, bool ok, const QString& json);
    void channelMessage(double channel, const QString& json);

private:
    const Dispatcher& dispatcher_;
    QPointer<ShellWindow> window_;
    QPointer<QWebEnginePage> page_;
    AppOrigin origin_;
    QString trusted_label_;
};

} // namespace shell
