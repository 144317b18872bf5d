// The system's service for system-wide key combinations, behind one small interface; each platform has
// its own file (hotkey_backend_x11.cpp, hotkey_backend_mac.mm, hotkey_backend_win.cpp) chosen in CMake.
#pragma once

#include "accelerator.h"
#include "result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace shell {

class HotKeyBackend {
public:
    // Runs on the event-loop thread with the id given to grab: true when the combination goes down,
    // false when its key comes up. A held key may report several presses; callers drop the repeats.
    using Listener = std::function<void(int id, bool pressed)>;

    virtual ~HotKeyBackend() = default;

    // Takes the combination for the whole desktop. Fails when another program holds it or the desktop
    // offers no such service.
    virtual base::Status grab(int id, const base::Accelerator& accelerator) = 0;
    virtual void release(int id) = 0;
};

// The platform's backend; it may refuse every grab with an error saying why (for example on Wayland).
std::unique_ptr<HotKeyBackend> make_hotkey_backend(HotKeyBackend::Listener listener);

// Why system-wide shortcuts cannot work in this session, or nothing when they can: "wayland" (a Wayland
// display, which lets no client take keys for the whole desktop), "xwayland" (grabs are taken but the
// Wayland desktop passes keys to X11 clients only while one of their windows has the focus) or "no_x11"
// (neither an X server nor Wayland to ask). A combination held by another program is not a reason here:
// that refusal belongs to one shortcut, not to the session.
std::optional<std::string> hotkeys_unavailable_reason();

// What "CommandOrControl" means here: the Command key on macOS, the Control key elsewhere.
base::Modifier command_or_control_modifier();

} // namespace shell
