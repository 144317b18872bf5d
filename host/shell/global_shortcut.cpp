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
#include <QGuiApplication>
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

// The window a desktop's own dialog (a portal's) belongs to, in the portal's window-identifier form.
std::string parent_window(ShellWindow* window) {
    if (!window || QGuiApplication::platformName() != "xcb")
        return {};
    return "x11:" + QString::number(window->winId(), 16).toStdString();
}

constexpr std::string_view kItems =
    "`shortcuts` must be a non-empty list of texts, or of {\"accelerator\", \"id\", \"description\"}";

class GlobalShortcuts {
public:
    void add_operations(ShellApp& app) {
        app.add_operation("plugin:global-shortcut|register",
                          [this](const CallContext& call, const json& args, Respond respond) {
                              register_shortcuts(call, args, respond);
                          });
        // Whether shortcuts can work in this session at all, so the document can say so, and what they are
        // bound to: {"available", "reason" when they cannot, "service", "configurable", "shortcuts": [{"id",
        // "accelerator", "trigger"}]}, "trigger" being what the desktop says (null where it says nothing).
        // With a `handler` channel the same record follows there on every change.
        app.add_operation("plugin:global-shortcut|availability", [this](const CallContext& call,
                                                                        const json& args, Respond respond) {
            if (auto handler = args.find("handler"); handler != args.end()) {
                std::optional<Channel> channel = Channel::from_arg(*handler, call.bridge);
                if (!channel)
                    return respond(
                        false, base::error_text::invalid_call("availability", "`handler` must be a channel"));
                watch_document(call.window, call.bridge);
                watchers_.push_back({call.bridge, *channel});
            }
            backend().state([this, respond](HotKeyBackend::State state) { respond(true, describe(state)); });
        });
        // Opens the desktop's own dialog to change the shortcuts, where it has one ("configurable").
        app.add_operation("plugin:global-shortcut|configure",
                          [this](const CallContext& call, const json&, Respond respond) {
                              backend().configure(parent_window(call.window), [respond](base::Status s) {
                                  if (!s.is_ok())
                                      return respond(false, s.error());
                                  respond(true, nullptr);
                              });
                          });
        app.add_operation("plugin:global-shortcut|unregister_all",
                          [this](const CallContext&, const json&, Respond respond) {
                              unregister_if([](const Registration&) { return true; });
                              push_state();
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
        std::string name; // the id a desktop keeps the user's binding under
        Channel channel;
        QString window_label;
        const Bridge* owner; // the registering document's bridge
        bool down = false;
    };

    void register_shortcuts(const CallContext& call, const json& args, const Respond& respond) {
        auto shortcuts = args.find("shortcuts");
        if (shortcuts == args.end() || !shortcuts->is_array() || shortcuts->empty())
            return respond(false, invalid_register(kItems));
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

        // By default all or nothing: a refused shortcut leaves none of the call's taken. With `keep_taken`
        // those before the refused one stay, as if each had been registered on its own.
        auto keep = args.find("keep_taken");
        const bool keep_taken = keep != args.end() && keep->is_boolean() && keep->get<bool>();

        struct Wanted {
            Accelerator accelerator;
            std::string text, name, description;
        };
        std::vector<Wanted> wanted;
        const auto read = [&](const json& item) -> std::optional<std::string> {
            const json* accelerator = &item;
            Wanted w;
            if (item.is_object()) {
                auto a = item.find("accelerator"), id = item.find("id"), desc = item.find("description");
                if (a == item.end() || (id != item.end() && !id->is_string()) ||
                    (desc != item.end() && !desc->is_string()))
                    return invalid_register(kItems);
                accelerator = &*a;
                if (id != item.end())
                    w.name = id->get<std::string>();
                if (desc != item.end())
                    w.description = desc->get<std::string>();
            }
            if (!accelerator->is_string())
                return invalid_register(kItems);
            w.text = accelerator->get<std::string>();
            auto parsed = base::parse_accelerator(w.text, command_or_control_modifier());
            if (!parsed.is_ok())
                return parsed.error();
            w.accelerator = parsed.value();
            if (w.name.empty())
                w.name = base::to_string(w.accelerator);
            if (w.description.empty())
                w.description = w.text;
            for (const auto& [id, r] : registrations_) {
                if (r.accelerator == w.accelerator)
                    return "the shortcut `" + w.text + "` is already registered";
                if (r.name == w.name)
                    return "a shortcut with the id `" + w.name + "` is already registered";
            }
            for (const Wanted& earlier : wanted)
                if (earlier.accelerator == w.accelerator || earlier.name == w.name)
                    return "the shortcut `" + w.text + "` is listed twice";
            wanted.push_back(std::move(w));
            return std::nullopt;
        };
        std::optional<std::string> refused;
        for (const json& item : *shortcuts)
            if ((refused = read(item)))
                break;
        if (refused && (!keep_taken || wanted.empty()))
            return respond(false, *refused);

        watch_document(call.window, call.bridge);
        // Entered at once, so that a second call while the desktop still asks is refused as a duplicate.
        std::vector<HotKeyBackend::Request> set;
        for (const Wanted& w : wanted) {
            const int id = next_id_++;
            registrations_[id] = Registration{w.accelerator, w.text, w.name, *channel, label, owner};
            set.push_back({id, w.accelerator, w.name, w.description});
        }
        backend().grab_set(
            set, parent_window(call.window),
            [this, set, keep_taken, refused, respond](std::size_t taken, base::Status refusal) {
                for (std::size_t i = 0; i < set.size(); ++i) {
                    // Unregistered while the desktop was still asking: let it go.
                    const bool gone = !registrations_.count(set[i].id);
                    if (i < taken && (refusal.is_ok() || keep_taken) && !gone)
                        continue;
                    if (i < taken)
                        backend().release(set[i].id);
                    registrations_.erase(set[i].id);
                }
                push_state();
                if (!refusal.is_ok())
                    return respond(false, refusal.error());
                if (refused)
                    return respond(false, *refused);
                respond(true, nullptr);
            });
    }

    nlohmann::ordered_json describe(const HotKeyBackend::State& state) const {
        nlohmann::ordered_json answer = {{"available", !state.unavailable}};
        if (state.unavailable)
            answer["reason"] = *state.unavailable;
        answer["service"] = state.service;
        answer["configurable"] = state.configurable;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& [id, r] : registrations_) {
            auto trigger = state.triggers.find(id);
            list.push_back(
                {{"id", r.name},
                 {"accelerator", r.text},
                 {"trigger", trigger == state.triggers.end() ? nlohmann::ordered_json(nullptr)
                                                             : nlohmann::ordered_json(trigger->second)}});
        }
        answer["shortcuts"] = std::move(list);
        return answer;
    }

    // Tells every watching document what the shortcuts are now.
    void push_state() {
        if (watchers_.empty() || !backend_)
            return;
        backend_->state([this](HotKeyBackend::State state) {
            const nlohmann::ordered_json record = describe(state);
            for (const Watcher& w : watchers_)
                w.channel.send(json::parse(record.dump()));
        });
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
            forget_watchers(owner);
            unregister_if([owner](const Registration& r) { return r.owner == owner; });
        });
        QObject::connect(bridge, &QObject::destroyed, [this, owner] {
            forget_watchers(owner);
            unregister_if([owner](const Registration& r) { return r.owner == owner; });
            watched_bridges_.erase(owner);
        });
    }

    void forget_watchers(const Bridge* owner) {
        std::erase_if(watchers_, [owner](const Watcher& w) { return w.owner == owner; });
    }

    HotKeyBackend& backend() {
        if (!backend_) {
            backend_ = make_hotkey_backend([this](int id, bool pressed) { on_key(id, pressed); });
            backend_->watch([this] { push_state(); });
        }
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
        r.channel.send({{"id", id},
                        {"shortcut", r.text},
                        {"name", r.name},
                        {"state", pressed ? "Pressed" : "Released"}});
    }

    std::unique_ptr<HotKeyBackend> backend_;
    std::map<int, Registration> registrations_;
    std::set<const Bridge*> watched_bridges_;
    struct Watcher {
        const Bridge* owner;
        Channel channel;
    };
    std::vector<Watcher> watchers_;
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
