// The application's build-time description: identity, the main window, the permission table of the
// document and the facilities' settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace murmelo::manifest {

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string description;
};

// Sizes and positions in logical pixels.
struct WindowDefinition {
    std::string label;
    std::string entry;
    std::string title;
    double x, y;
    double width, height;
    double min_width, min_height;
    bool resizable, decorations, always_on_top, visible, focused;
};

const Identity& identity();
const WindowDefinition& main_window();

// "plugin:" operations the main window's own document may call. The host commands need no grant.
const std::vector<std::string>& granted_operations();
bool is_granted(std::string_view operation);

// The link-opening facility's scope: "^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+", and at most
// kMaxLinkLength characters.
constexpr size_t kMaxLinkLength = 2048;
bool link_in_scope(std::string_view address);

std::string sponsor_feed_origin();
// Shown by the system when the host first opens the microphone, where the system asks the user (macOS reads
// it from the bundle's Info.plist).
const char* microphone_usage_text();

} // namespace murmelo::manifest
