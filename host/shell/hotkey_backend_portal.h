// System-wide shortcuts on Wayland desktops: the desktop portal's GlobalShortcuts interface on the session
// bus, for the Unix platforms whose desktops run xdg-desktop-portal.
#pragma once

#include "hotkey_backend.h"

#include <memory>

namespace shell {

// Asks the session bus whether the portal offers global shortcuts and uses them when it does; until it has
// answered, calls wait, and when it does not (no bus, no portal, no backend for the interface), every call
// goes to `fallback`, the platform's own backend (X11 grabs through Xwayland, or one that refuses).
std::unique_ptr<HotKeyBackend> make_portal_hotkey_backend(HotKeyBackend::Listener listener,
                                                          std::unique_ptr<HotKeyBackend> fallback);

} // namespace shell
