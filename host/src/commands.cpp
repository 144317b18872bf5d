// The host commands the UI calls over the bridge.
#include "commands.h"

#include "autostart.h"
#include "commands_args.h"
#include "config.h"
#include "host_texts.h"
#include "mini_bar/bar_host.h"
#include "mini_mode.h"
#include "shell_app.h"
#include "tray.h"

namespace murmelo::commands {

using nlohmann::json;
using shell::CallContext;
using shell::Respond;

namespace {

// Registers the page's commands for settings, window, autostart, tray and texts. Handlers that
// take arguments decode them first and answer the decoder's text on failure, before anything is
// changed; then they call the module concerned and turn its outcome into a reply. The executable
// path is the one piece of state kept here: set_executable has to store it before set_autostart
// passes it on. Mini mode is left in the same order by the command and for a fresh document, first
// the bar and then the controller.
std::filesystem::path start_executable;

// The encoder fails only on numbers that are not finite, and the config decoder refuses those, so
// a config read from the file has a value here.
nlohmann::ordered_json config_json(const config::UserConfig& c) {
    // Parsed back from our own encoder so the float threshold keeps its short form (65.3, not 65.30000305).
    return nlohmann::ordered_json::parse(config::encode_compact(c).value());
}

// Success has nothing to report and answers null; a failure answers the status's own text.
void answer(const Respond& respond, const Status& status) {
    if (status.is_ok())
        respond(true, nullptr);
    else
        respond(false, status.error());
}

} // namespace

void register_commands(shell::Builder& builder) {
    builder.command("get_config", [](const CallContext&, const json&, Respond respond) {
        respond(true, config_json(config::get_config()));
    });

    builder.command("save_config", [](const CallContext&, const json& args, Respond respond) {
        auto decoded = decode_save_config(args);
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        // Only the window position is merged with the stored file. Other optional keys the page
        // leaves out, such as sound_alerts, are saved with their defaults and not with their
        // stored values.
        config::UserConfig c = decoded.value().config;
        // The UI never sends the window position; keep the one the host recorded.
        if (!c.window_x || !c.window_y) {
            // The coordinates are filled separately: a call with window_x 100 and no window_y
            // keeps 100 and takes the stored window_y. If the file has none either, it stays empty
            // and is written as null.
            const config::UserConfig stored = config::get_config();
            if (!c.window_x)
                c.window_x = stored.window_x;
            if (!c.window_y)
                c.window_y = stored.window_y;
        }
        answer(respond, config::save_config(c));
    });

    builder.command("set_always_on_top", [](const CallContext& call, const json& args, Respond respond) {
        auto decoded = decode_set_always_on_top(args);
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        answer(respond, call.window->set_always_on_top(decoded.value().value));
    });

    builder.command("set_mini_mode", [](const CallContext& call, const json& args, Respond respond) {
        auto decoded = decode_set_mini_mode(args);
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        const SetMiniModeArgs& a = decoded.value();
        mini_mode::Controller& controller = mini_mode::controller_for(*call.window, *call.window);
        // Position and height are used only on entering, though the decoder checks their types in
        // both cases.
        if (a.active) {
            answer(respond, controller.enter(*call.window, a.position, a.height));
        } else {
            mini_bar::hide(*call.window);
            controller.leave(*call.window);
            respond(true, nullptr);
        }
    });

    // The system's own record is the state: what the user changed outside the app shows as it is.
    builder.command("get_autostart", [](const CallContext&, const json&, Respond respond) {
        // A state that cannot be read is answered as an error, so the page does not take it for
        // "off".
        auto on = autostart::enabled();
        if (!on.is_ok())
            return respond(false, on.error());
        respond(true, on.value());
    });

    builder.command("set_autostart", [](const CallContext&, const json& args, Respond respond) {
        auto decoded = decode_set_autostart(args);
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        answer(respond, autostart::set_enabled(decoded.value().enabled, start_executable));
    });

    builder.command("set_tray_state", [](const CallContext&, const json& args, Respond respond) {
        auto decoded = decode_set_tray_state(args);
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        tray::show_state(decoded.value());
        respond(true, nullptr);
    });

    builder.command("set_host_texts", [](const CallContext&, const json& args, Respond respond) {
        auto decoded = decode_set_host_texts(args);
        if (!decoded.is_ok())
            return respond(false, decoded.error());
        host_texts::set(decoded.value());
        respond(true, nullptr);
    });

    builder.command("get_tray_state", [](const CallContext&, const json&, Respond respond) {
        const auto [look, tooltip] = tray::shown_state();
        respond(true, json{{"look", look}, {"tooltip", tooltip}});
    });
}

void set_executable(std::filesystem::path executable) {
    start_executable = std::move(executable);
}

void leave_mini_mode_if_active(shell::ShellWindow& window) {
    mini_mode::Controller& controller = mini_mode::controller_for(window, window);
    // A window that is not in mini mode is left untouched, so this can be called for a document
    // whatever the window's shape.
    if (controller.in_mini()) {
        mini_bar::hide(window);
        controller.leave(window);
    }
}

} // namespace murmelo::commands
