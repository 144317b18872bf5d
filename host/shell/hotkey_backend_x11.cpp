// System-wide key combinations on X11: passive key grabs on the root window through Qt's own xcb
// connection, read back by a native event filter. Other Linux display platforms refuse every grab.
#include "hotkey_backend.h"
#include "hotkey_backend_portal.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QTimer>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>
#include <xcb/xcb.h>

namespace shell {

using base::Accelerator;
using base::Key;
using base::Status;

namespace {

// Maps a key to its X keysym under the same enum order as the Windows table: C is 2, giving XK_a +
// 2, which is XK_c. The result is not yet a keycode; keycode_of() looks that up in the current
// keyboard map.
std::optional<xcb_keysym_t> keysym_of(Key key) {
    const int k = static_cast<int>(key);
    if (key <= Key::Z)
        return XK_a + k; // X reports letters by their lower-case keysym
    if (key <= Key::Digit9)
        return XK_0 + (k - static_cast<int>(Key::Digit0));
    if (key <= Key::F24)
        return XK_F1 + (k - static_cast<int>(Key::F1));
    switch (key) {
    case Key::Space:
        return XK_space;
    case Key::Tab:
        return XK_Tab;
    case Key::Enter:
        return XK_Return;
    case Key::Escape:
        return XK_Escape;
    case Key::Backspace:
        return XK_BackSpace;
    case Key::Delete:
        return XK_Delete;
    case Key::Insert:
        return XK_Insert;
    case Key::Home:
        return XK_Home;
    case Key::End:
        return XK_End;
    case Key::PageUp:
        return XK_Prior;
    case Key::PageDown:
        return XK_Next;
    case Key::ArrowUp:
        return XK_Up;
    case Key::ArrowDown:
        return XK_Down;
    case Key::ArrowLeft:
        return XK_Left;
    case Key::ArrowRight:
        return XK_Right;
    case Key::Minus:
        return XK_minus;
    case Key::Equal:
        return XK_equal;
    case Key::BracketLeft:
        return XK_bracketleft;
    case Key::BracketRight:
        return XK_bracketright;
    case Key::Backslash:
        return XK_backslash;
    case Key::Semicolon:
        return XK_semicolon;
    case Key::Quote:
        return XK_apostrophe;
    case Key::Backquote:
        return XK_grave;
    case Key::Comma:
        return XK_comma;
    case Key::Period:
        return XK_period;
    case Key::Slash:
        return XK_slash;
    default:
        return std::nullopt;
    }
}

// The modifiers that must not matter: CapsLock and NumLock, each grab is taken once per combination.
constexpr std::uint16_t kRelevantMods =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

// Translates to the core X modifier bits, taking Alt as Mod1 and Super as Mod4. Each bit set here
// must also be in kRelevantMods, or on_press() would mask it out and the shortcut would never
// match.
std::uint16_t x_modifiers(std::uint8_t mods) {
    std::uint16_t m = 0;
    if (mods & base::ModShift)
        m |= XCB_MOD_MASK_SHIFT;
    if (mods & base::ModControl)
        m |= XCB_MOD_MASK_CONTROL;
    if (mods & base::ModAlt)
        m |= XCB_MOD_MASK_1;
    if (mods & base::ModSuper)
        m |= XCB_MOD_MASK_4;
    return m;
}

// Stands in where no grab is possible: each grab fails with the same reason, so release() has
// nothing to undo.
class RefusingBackend : public HotKeyBackend {
public:
    explicit RefusingBackend(std::string why) : why_(std::move(why)) {}
    Status grab(int, const Accelerator&) override { return Status::fail(why_); }
    void release(int) override {}

private:
    std::string why_;
};

// Grabs keys on the root window and gets their events through the native event filter. Presses are
// matched by keycode and modifiers and reported at once; releases wait briefly in
// pending_release_, because auto-repeat looks like a release followed by a press. The connection
// is Qt's and is never closed here.
class X11Backend : public HotKeyBackend, public QAbstractNativeEventFilter {
public:
    X11Backend(xcb_connection_t* connection, Listener listener)
        : connection_(connection), listener_(std::move(listener)) {
        // Takes the root of the first screen in the setup data; grabs and the event filter both
        // use this window.
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11Backend() override {
        // Timers queued for releases must not reach a destroyed backend.
        *alive_ = false;
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        for (auto& [id, g] : grabs_)
            ungrab(g);
        // Ungrab requests are only buffered by xcb, so they are flushed to reach the server now.
        xcb_flush(connection_);
    }

    Status grab(int id, const Accelerator& accelerator) override {
        const auto keysym = keysym_of(accelerator.key);
        // Fails in the same way whether the key has no keysym or the current keyboard map has no
        // keycode for it.
        const std::optional<xcb_keycode_t> keycode = keysym ? keycode_of(*keysym) : std::nullopt;
        if (!keycode)
            return Status::fail("the key of the shortcut `" + base::to_string(accelerator) +
                                "` is not on this keyboard");
        Grab g{*keycode, x_modifiers(accelerator.modifiers)};
        const std::uint16_t num_lock = num_lock_mask();
        std::vector<std::uint16_t> taken;
        // X matches a grab's modifiers exactly, so a lock that is on would otherwise defeat the
        // shortcut. With NumLock on Mod2 (16), CapsLock as 2 and Ctrl+Alt as 12, the grabs are 12,
        // 14, 28 and 30.
        for (std::uint16_t extra : {std::uint16_t(0), std::uint16_t(XCB_MOD_MASK_LOCK), num_lock,
                                    std::uint16_t(XCB_MOD_MASK_LOCK | num_lock)}) {
            const std::uint16_t mods = g.modifiers | extra;
            // Combinations coincide when the NumLock bit is already among the shortcut's
            // modifiers; each distinct one is grabbed once.
            if (std::find(taken.begin(), taken.end(), mods) != taken.end())
                continue;
            // Not owner_events: the release must come to the root too even when one of our windows has the
            // focus.
            xcb_void_cookie_t cookie = xcb_grab_key_checked(connection_, 0, root_, mods, g.keycode,
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Waits for the server's answer, since a conflict is known only there. The grab is all
            // or nothing: when one variant is refused, those already taken are given back, so no
            // shortcut is left working only in some lock states.
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                free(error);
                for (std::uint16_t done : taken)
                    xcb_ungrab_key(connection_, g.keycode, root_, done);
                xcb_flush(connection_);
                return Status::fail("the shortcut `" + base::to_string(accelerator) +
                                    "` is taken by another application");
            }
            taken.push_back(mods);
        }
        // The exact masks are kept so that ungrab() can undo each of them; g.modifiers stays
        // without the lock bits for matching in on_press().
        g.variants = std::move(taken);
        grabs_[id] = std::move(g);
        return Status::ok();
    }

    void release(int id) override {
        auto it = grabs_.find(id);
        if (it == grabs_.end())
            return;
        ungrab(it->second);
        xcb_flush(connection_);
        grabs_.erase(it);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client with SendEvent; it is masked off to
        // leave the event code.
        const std::uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_KEY_PRESS && kind != XCB_KEY_RELEASE)
            return false;
        // Press and release events have the same layout in xcb, so one cast serves both.
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
        // Grabbed keys are reported relative to the grab window, here the root. Key events for
        // Qt's own windows go on to Qt.
        if (key->event != root_)
            return false;
        if (kind == XCB_KEY_PRESS)
            on_press(key->detail, key->state, key->time);
        else
            on_release(key->detail, key->time);
        return true;
    }

private:
    struct Grab {
        xcb_keycode_t keycode = 0;
        std::uint16_t modifiers = 0;
        std::vector<std::uint16_t> variants;
    };

    void ungrab(const Grab& g) {
        for (std::uint16_t mods : g.variants)
            xcb_ungrab_key(connection_, g.keycode, root_, mods);
    }

    void on_press(xcb_keycode_t keycode, std::uint16_t state, xcb_timestamp_t time) {
        // X's auto-repeat sends a release and a press with the same time stamp: a held key, not a new press.
        if (auto pending = pending_release_.find(keycode);
            pending != pending_release_.end() && pending->second == time) {
            pending_release_.erase(pending);
            return;
        }
        // The event's state also carries lock and mouse button bits, so it is masked before the
        // comparison. Ctrl with CapsLock and NumLock arrives as 4 + 2 + 16 = 22 and masks down to
        // 4, matching a grab for Ctrl alone.
        for (auto& [id, g] : grabs_)
            if (g.keycode == keycode && g.modifiers == (state & kRelevantMods))
                listener_(id, true);
    }

    void on_release(xcb_keycode_t keycode, xcb_timestamp_t time) {
        // Held until the events already read have been handled, so a repeat's press can cancel it.
        pending_release_[keycode] = time;
        // The application is the timer's context, so the timer can outlive this backend. The
        // lambda therefore holds its own reference to the alive flag and tests it before touching
        // any member.
        QTimer::singleShot(kRepeatWindowMs, QCoreApplication::instance(),
                           [this, keycode, time, alive = alive_] {
                               if (!*alive)
                                   return;
                               auto pending = pending_release_.find(keycode);
                               // An entry that is gone was cancelled by a repeat's press; one with
                               // another time belongs to a later release with its own timer. Say a
                               // release at 1000 is cancelled and another comes at 1030: the first
                               // timer finds 1030 and leaves it alone.
                               if (pending == pending_release_.end() || pending->second != time)
                                   return;
                               pending_release_.erase(pending);
                               // The modifiers may already be up: a release ends every shortcut on that key.
                               for (auto& [id, g] : grabs_)
                                   if (g.keycode == keycode)
                                       listener_(id, false);
                           });
    }

    // Finds the first keycode that carries the keysym in any column of the keyboard map. This asks
    // the server on each call and waits for the reply, and the answer holds for the map as it is
    // at that moment.
    std::optional<xcb_keycode_t> keycode_of(xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        // Both ends count: keycodes 8 to 255 make 248 rows.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* reply = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr);
        if (!reply)
            return std::nullopt;
        std::optional<xcb_keycode_t> found;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int per = reply->keysyms_per_keycode;
        for (int i = 0; i < count && !found; ++i)
            for (int j = 0; j < per; ++j)
                if (syms[i * per + j] == keysym) {
                    found = static_cast<xcb_keycode_t>(setup->min_keycode + i);
                    break;
                }
        free(reply);
        return found;
    }

    // NumLock sits on whichever modifier the keyboard map gives it (usually Mod2).
    std::uint16_t num_lock_mask() {
        const std::optional<xcb_keycode_t> num_lock = keycode_of(XK_Num_Lock);
        auto* reply =
            xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
        std::uint16_t mask = 0;
        if (reply && num_lock) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
            const int per = reply->keycodes_per_modifier;
            // The mapping has eight rows, one per modifier, in the order of the mask bits. A match
            // in row 4 gives 1 << 4 = 16, which is Mod2.
            for (int m = 0; m < 8 && !mask; ++m)
                for (int j = 0; j < per; ++j)
                    if (codes[m * per + j] == *num_lock) {
                        mask = static_cast<std::uint16_t>(1u << m);
                        break;
                    }
        }
        free(reply);
        // Falls back to Mod2 when the reply failed, or no key carries NumLock, or it is bound to
        // no modifier.
        return mask ? mask : XCB_MOD_MASK_2;
    }

    // Delay before a release counts as real; a genuine release reaches the listener at least about
    // this much late.
    static constexpr int kRepeatWindowMs = 15;
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
    Listener listener_;
    std::map<int, Grab> grabs_;
    // The time of the latest unreported release for each keycode. An entry is removed either by a
    // repeat's press or by its own timer.
    std::map<xcb_keycode_t, xcb_timestamp_t> pending_release_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

namespace {

// Chooses by the platform Qt is running on, not by the desktop session. Under Xwayland the
// platform is still xcb, so real X grabs are set up there. The result is never null: where grabs
// are impossible, a refusing backend explains why.
std::unique_ptr<HotKeyBackend> make_platform_backend(HotKeyBackend::Listener listener) {
    const QString platform = QGuiApplication::platformName();
    if (platform == "xcb") {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (x11 && x11->connection())
            return std::make_unique<X11Backend>(x11->connection(), std::move(listener));
        return std::make_unique<RefusingBackend>(
            "global shortcuts are unavailable: no connection to the X server");
    }
    if (platform.startsWith("wayland"))
        return std::make_unique<RefusingBackend>(
            "global shortcuts are not available on Wayland; they need an X11 session (or XWayland)");
    return std::make_unique<RefusingBackend>("global shortcuts are not available on the display platform `" +
                                             platform.toStdString() + "`; they need X11");
}

// A Wayland desktop, whether the app runs on it directly or through Xwayland.
bool wayland_session() {
    // The two strings must match what hotkeys_unavailable_reason() returns. Any other result, such
    // as "no_x11", leaves the decision to the session type in the environment.
    const std::optional<std::string> reason = hotkeys_unavailable_reason();
    return (reason && (*reason == "wayland" || *reason == "xwayland")) ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == "wayland";
}

} // namespace

// On a Wayland desktop the portal's shortcuts when it offers them, the platform's own otherwise.
std::unique_ptr<HotKeyBackend> make_hotkey_backend(HotKeyBackend::Listener listener) {
    // The listener is copied here because the portal backend may need it too; only the later use
    // moves it.
    std::unique_ptr<HotKeyBackend> platform = make_platform_backend(listener);
    if (wayland_session())
        return make_portal_hotkey_backend(std::move(listener), std::move(platform));
    return platform;
}

std::string hotkey_service_name() {
    return "x11";
}

// Nothing is returned only for an X11 connection with no sign of Xwayland. "xwayland" does not
// stop make_platform_backend() from setting up X grabs; it makes wayland_session() true, so the
// portal is put in front of them.
std::optional<std::string> hotkeys_unavailable_reason() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith("wayland"))
        return "wayland";
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (platform != "xcb" || !x11 || !x11->connection())
        return "no_x11";
    // Newer Xwayland servers announce themselves; older ones are known by the session they serve.
    xcb_connection_t* c = x11->connection();
    const char kName[] = "XWAYLAND";
    // The protocol sends the name with its length, so the terminating zero is left out: 8 bytes
    // for XWAYLAND. The reply is null on error, which counts as the extension not being present,
    // and free() accepts that null.
    auto* ext = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof kName - 1, kName), nullptr);
    const bool xwayland = (ext && ext->present) || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    free(ext);
    if (xwayland)
        return "xwayland";
    return std::nullopt;
}

base::Modifier command_or_control_modifier() {
    return base::ModControl;
}

} // namespace shell
