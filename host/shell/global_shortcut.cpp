// The global-shortcut facility: parses accelerators, takes them through the platform's backend and
// streams their presses and releases to the registering document.
#include "global_shortcut.h"

#include "accelerator.h"
#include "bridge.h"
#include "error_text.h"
#include "hotkey_backend.h"
#include "shell_app.h"
#include "shell_window.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <map>
#include <set>
#include <vector>

namespace shell {

using base::Accelerator;
using nlohmann::json;

namespace {

std::string invalid_register(std::string_view reason) {
    return base::error_text::invalid_call("register", reason);
}

class GlobalShortcuts {
public:
    void add_operations(ShellApp& app) {
        app.add_operation("plugin:global-shortcut|register",
                          [this](const CallContext& call, const json& args, Respond respond) {
                              register_shortcuts(call, args, respond);
                          });
        // Whether shortcuts can work in this session at all, so the document can say so: {"available"} and,
        // when they cannot, {"reason"}.
        app.add_operation("plugin:global-shortcut|availability",
                          [](const CallContext&, const json&, Respond respond) {
                              const std::optional<std::string> reason = hotkeys_unavailable_reason();
                              nlohmann::ordered_json answer = {{"available", !reason}};
                              if (reason)
                                  answer["reason"] = *reason;
                              respond(true, answer);
                          });
        app.add_operation("plugin:global-shortcut|unregister_all",
                          [this](const CallContext&, const json&, Respond respond) {
                              unregister_if([](const Registration&) { return true; });
                              respond(true, nullptr);
                          });
        // The grabs go while the connection to the display is still open.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this] {
            unregister_if([](const Registration&) { return true; });
            backend_.reset();
        });
    }

private:
    struct Registration {
        Accelerator accelerator;
        std::string text;
        Channel channel;
        QString window_label;
        const Bridge* owner; // the registering document's bridge
        bool down = false;
    };

    void register_shortcuts(const CallContext& call, const json& args, const Respond& respond) {
        auto shortcuts = args.find("shortcuts");
        if (shortcuts == args.end() || !shortcuts->is_array() || shortcuts->empty())
            return respond(false, invalid_register("`shortcuts` must be a non-empty list of texts"));
        auto handler = args.find("handler");
        std::optional<Channel> channel =
            handler == args.end() ? std::nullopt : Channel::from_arg(*handler, call.bridge);
        if (!channel)
            return respond(false, invalid_register("`handler` must be a channel"));

        // A window shows one document at a time: shortcuts another document of this window left behind
        // (one whose page was replaced) are stale, not taken.
        const QString label = call.window->label();
        const Bridge* owner = call.bridge;
        unregister_if([&](const Registration& r) { return r.window_label == label && r.owner != owner; });

        std::vector<std::pair<Accelerator, std::string>> wanted;
        for (const json& item : *shortcuts) {
            if (!item.is_string())
                return respond(false, invalid_register("`shortcuts` must be a non-empty list of texts"));
            const std::string text = item.get<std::string>();
            auto parsed = base::parse_accelerator(text, command_or_control_modifier());
            if (!parsed.is_ok())
                return respond(false, parsed.error());
            for (const auto& [id, r] : registrations_)
                if (r.accelerator == parsed.value())
                    return respond(false, "the shortcut `" + text + "` is already registered");
            for (const auto& [acc, earlier] : wanted)
                if (acc == parsed.value())
                    return respond(false, "the shortcut `" + text + "` is listed twice");
            wanted.emplace_back(parsed.value(), text);
        }

        watch_document(call.window, call.bridge);
        // All or nothing: a refused grab releases the ones this call already took.
        std::vector<int> taken;
        for (const auto& [acc, text] : wanted) {
            const int id = next_id_++;
            if (base::Status s = backend().grab(id, acc); !s.is_ok()) {
                for (int done : taken) {
                    backend().release(done);
                    registrations_.erase(done);
                }
                return respond(false, s.error());
            }
            registrations_[id] = Registration{acc, text, *channel, label, owner};
            taken.push_back(id);
        }
        respond(true, nullptr);
    }

    template <class Pred> void unregister_if(Pred pred) {
        for (auto it = registrations_.begin(); it != registrations_.end();) {
            if (pred(it->second)) {
                if (backend_)
                    backend_->release(it->first);
                it = registrations_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // A shortcut belongs to the document that registered it: a reloaded document, or the new page that
    // replaces one whose render process died, starts without any, so its own registration at start-up is
    // not refused as a duplicate of its predecessor's, and no grab is left sending to a bridge that is gone.
    void watch_document(ShellWindow* window, Bridge* bridge) {
        if (!watched_bridges_.insert(bridge).second)
            return;
        const Bridge* owner = bridge;
        QObject::connect(window->view()->page(), &QWebEnginePage::loadStarted, bridge, [this, owner] {
            unregister_if([owner](const Registration& r) { return r.owner == owner; });
        });
        QObject::connect(bridge, &QObject::destroyed, [this, owner] {
            unregister_if([owner](const Registration& r) { return r.owner == owner; });
            watched_bridges_.erase(owner);
        });
    }

    HotKeyBackend& backend() {
        if (!backend_)
            backend_ = make_hotkey_backend([this](int id, bool pressed) { on_key(id, pressed); });
        return *backend_;
    }

    void on_key(int id, bool pressed) {
        auto it = registrations_.find(id);
        if (it == registrations_.end())
            return;
        Registration& r = it->second;
        // A held combination reports one press and one release.
        if (r.down == pressed)
            return;
        r.down = pressed;
        r.channel.send({{"id", id}, {"shortcut", r.text}, {"state", pressed ? "Pressed" : "Released"}});
    }

    std::unique_ptr<HotKeyBackend> backend_;
    std::map<int, Registration> registrations_;
    std::set<const Bridge*> watched_bridges_;
    int next_id_ = 1;
};

} // namespace

void install_global_shortcuts(ShellApp& app) {
    // Never destroyed: the operations refer to it, and its grabs are let go at quit, while the display
    // connection is still open, not after it has gone.
    static auto* facility = new GlobalShortcuts;
    facility->add_operations(app);
}

} // namespace shell
