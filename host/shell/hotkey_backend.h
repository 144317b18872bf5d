// The system's service for system-wide key combinations, behind one small interface; each platform has
// its own file (hotkey_backend_x11.cpp, hotkey_backend_mac.mm, hotkey_backend_win.cpp) chosen in CMake,
// and Wayland desktops the portal's (hotkey_backend_portal.cpp), chosen at run time.
#pragma once

#include "accelerator.h"
#include "result.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

    // One combination of a set taken together; `name` and `description` are what a desktop that asks
    // the user about them shows (and keeps the user's choice under).
    struct Request {
        int id = 0;
        base::Accelerator accelerator;
        std::string name;
        std::string description;
    };
    // Answers how many of the set, from the first, were taken, and why the next one was not.
    using SetDone = std::function<void(std::size_t taken, base::Status refusal)>;
    // Takes a set in order and stops at the first refusal, keeping those before it. A desktop that binds
    // shortcuts only as a whole, after asking the user, answers later; the others at once, grab by grab.
    // `parent_window` names the window a desktop's dialog belongs to ("x11:<XID in hex>" or empty).
    virtual void grab_set(const std::vector<Request>& set, const std::string& parent_window, SetDone done);

    // What the shortcuts are and whether they can work, as the service tells it.
    struct State {
        std::optional<std::string> unavailable; // a reason as hotkeys_unavailable_reason gives, or nothing
        std::string service;                    // "portal", or the platform's own ("x11", "carbon", ...)
        bool configurable = false;              // the desktop has a dialog of its own to change them
        std::map<int, std::string> triggers;    // what the desktop says each taken id is bound to
    };
    // Answers once the service is known; may be at once.
    virtual void state(std::function<void(State)> answer);
    // Called on the event-loop thread whenever the state may have changed (the user rebound a shortcut,
    // the desktop refused them); replaces any earlier watcher.
    virtual void watch(std::function<void()> changed) { (void)changed; }
    // Opens the desktop's own dialog to change the shortcuts, when it has one.
    virtual void configure(const std::string& parent_window, std::function<void(base::Status)> done) {
        (void)parent_window;
        done(base::Status::fail("this desktop has no dialog of its own to change global shortcuts"));
    }
};

// The platform's backend; it may refuse every grab with an error saying why (for example on Wayland).
std::unique_ptr<HotKeyBackend> make_hotkey_backend(HotKeyBackend::Listener listener);

// The name the platform's own service goes by in State::service.
std::string hotkey_service_name();

// Why system-wide shortcuts cannot work in this session, or nothing when they can: "wayland" (a Wayland
// display, which lets no client take keys for the whole desktop), "xwayland" (grabs are taken but the
// Wayland desktop passes keys to X11 clients only while one of their windows has the focus) or "no_x11"
// (neither an X server nor Wayland to ask). A combination held by another program is not a reason here:
// that refusal belongs to one shortcut, not to the session.
std::optional<std::string> hotkeys_unavailable_reason();

// What "CommandOrControl" means here: the Command key on macOS, the Control key elsewhere.
base::Modifier command_or_control_modifier();

} // namespace shell
