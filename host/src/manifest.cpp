// The application's build-time description.
#include "manifest.h"

#include "build_settings.h"

#include <algorithm>

namespace murmelo::manifest {

// Built on the first call and kept until the program ends, so callers may hold the reference.
const Identity& identity() {
    static const Identity id{"Murmelo", build_settings::version, "com.quillfen.murmelo",
                             "Real-time microphone loudness monitor for gamers"};
    return id;
}

// Like identity(), built once and handed out by reference. Designated initializers must follow the
// declaration order of WindowDefinition, so a new field goes at the same place in both.
const WindowDefinition& main_window() {
    static const WindowDefinition w{
        .label = "main",
        .entry = "index.html",
        .title = "Murmelo",
        .x = 20,
        .y = 20,
        .width = 420,
        .height = 620,
        .min_width = 200,
        .min_height = 36,
        .resizable = true,
        .decorations = true,
        .always_on_top = true,
        .visible = true,
        .focused = true,
    };
    return w;
}

const std::vector<std::string>& granted_operations() {
    static const std::vector<std::string> ops = [] {
        std::vector<std::string> out;
        auto add = [&out](std::string_view plugin, std::initializer_list<const char*> names) {
            for (const char* n : names)
                out.push_back("plugin:" + std::string(plugin) + "|" + n);
        };
        add("app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version",
                    "shell_version"});
        add("event", {"emit", "emit_to", "listen", "unlisten"});
        add("image", {"new", "from_bytes", "from_path", "rgba", "size"});
        add("menu", {"append",
                     "create_default",
                     "get",
                     "insert",
                     "is_checked",
                     "is_enabled",
                     "items",
                     "new",
                     "popup",
                     "prepend",
                     "remove",
                     "remove_at",
                     "set_accelerator",
                     "set_as_app_menu",
                     "set_as_help_menu_for_nsapp",
                     "set_as_window_menu",
                     "set_as_windows_menu_for_nsapp",
                     "set_checked",
                     "set_enabled",
                     "set_icon",
                     "set_text",
                     "text"});
        add("path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                     "resolve_directory"});
        add("resources", {"close"});
        add("shell", {"open"});
        add("tray",
            {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
             "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"});
        add("webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"});
        add("window", {"available_monitors",
                       "current_monitor",
                       "cursor_position",
                       "get_all_windows",
                       "inner_position",
                       "inner_size",
                       "internal_toggle_maximize",
                       "is_always_on_top",
                       "is_closable",
                       "is_decorated",
                       "is_enabled",
                       "is_focused",
                       "is_fullscreen",
                       "is_maximizable",
                       "is_maximized",
                       "is_minimizable",
                       "is_minimized",
                       "is_resizable",
                       "is_visible",
                       "monitor_from_point",
                       "outer_position",
                       "outer_size",
                       "primary_monitor",
                       "scale_factor",
                       "theme",
                       "title"});
        add("window",
            {"close", "hide", "show", "set_focus", "set_size", "set_always_on_top", "set_decorations"});
        add("global-shortcut", {"register", "unregister_all", "availability", "configure"});
        add("updater", {"check", "download_and_install", "rolled_back"});
        add("process", {"restart"});
        std::sort(out.begin(), out.end());
        return out;
    }();
    return ops;
}

// Matches the whole name, case included, with no wildcards or prefixes. "plugin:tray|set_title" is
// granted, while "plugin:window|set_title" is not, since set_title is listed for the tray alone.
// An empty or unknown name answers false.
bool is_granted(std::string_view operation) {
    const auto& ops = granted_operations();
    // std::string and std::string_view compare by the same character order, so the lookup agrees
    // with the sort and needs no temporary string.
    return std::binary_search(ops.begin(), ops.end(), operation);
}

bool link_in_scope(std::string_view address) {
    // Plain string code, not std::regex: libstdc++'s matcher recurses once per character of ".+", and a long
    // enough address overflowed the stack.
    if (address.size() > kMaxLinkLength)
        return false;
    static constexpr std::string_view kSchemes[] = {"mailto:", "tel:", "http://", "https://"};
    for (std::string_view scheme : kSchemes) {
        if (address.substr(0, scheme.size()) != scheme)
            continue;
        // The pattern's "\w+" then ".+": a word character, then at least one more that ends no line.
        const size_t at = scheme.size();
        if (address.size() < at + 2)
            return false;
        const char first = address[at];
        const bool word = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
                          (first >= '0' && first <= '9') || first == '_';
        const char next = address[at + 1];
        return word && next != '\n' && next != '\r';
    }
    return false;
}

std::string sponsor_feed_origin() {
    return build_settings::sponsor_feed_origin;
}

// Points to a string literal, so the text stays valid for the whole run and must not be freed.
const char* microphone_usage_text() {
    return "Murmelo needs microphone access to monitor your speaking volume in real-time. Audio is analyzed "
           "locally and never recorded or transmitted.";
}

} // namespace murmelo::manifest
