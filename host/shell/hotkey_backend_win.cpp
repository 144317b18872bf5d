// System-wide key combinations on Windows through RegisterHotKey. Windows reports only the press, so the
// release is found by watching the key's state until it comes up.
#include "hotkey_backend.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QTimer>
#include <map>
#include <optional>
#include <windows.h>

namespace shell {

using base::Accelerator;
using base::Key;
using base::Status;

namespace {

// Maps a key to its Windows virtual key code, or to nothing when there is no mapping, which makes
// grab() fail. The range tests depend on the enum's order: letters counted from 0, then the
// digits, then F1 to F24, each run contiguous. Digit3 gives '0' + 3 and F5 gives VK_F1 + 4, so
// reordering Key breaks the arithmetic without a compile error.
std::optional<UINT> virtual_key(Key key) {
    const int k = static_cast<int>(key);
    if (key <= Key::Z)
        return 'A' + k;
    if (key <= Key::Digit9)
        return '0' + (k - static_cast<int>(Key::Digit0));
    if (key <= Key::F24)
        return VK_F1 + (k - static_cast<int>(Key::F1));
    switch (key) {
    case Key::Space:
        return VK_SPACE;
    case Key::Tab:
        return VK_TAB;
    case Key::Enter:
        return VK_RETURN;
    case Key::Escape:
        return VK_ESCAPE;
    case Key::Backspace:
        return VK_BACK;
    case Key::Delete:
        return VK_DELETE;
    case Key::Insert:
        return VK_INSERT;
    case Key::Home:
        return VK_HOME;
    case Key::End:
        return VK_END;
    case Key::PageUp:
        return VK_PRIOR;
    case Key::PageDown:
        return VK_NEXT;
    case Key::ArrowUp:
        return VK_UP;
    case Key::ArrowDown:
        return VK_DOWN;
    case Key::ArrowLeft:
        return VK_LEFT;
    case Key::ArrowRight:
        return VK_RIGHT;
    case Key::Minus:
        return VK_OEM_MINUS;
    // Windows names this key after its shifted character, so the = key is VK_OEM_PLUS.
    case Key::Equal:
        return VK_OEM_PLUS;
    case Key::BracketLeft:
        return VK_OEM_4;
    case Key::BracketRight:
        return VK_OEM_6;
    case Key::Backslash:
        return VK_OEM_5;
    case Key::Semicolon:
        return VK_OEM_1;
    case Key::Quote:
        return VK_OEM_7;
    case Key::Backquote:
        return VK_OEM_3;
    case Key::Comma:
        return VK_OEM_COMMA;
    case Key::Period:
        return VK_OEM_PERIOD;
    case Key::Slash:
        return VK_OEM_2;
    default:
        return std::nullopt;
    }
}

UINT win_modifiers(std::uint8_t mods) {
    // Without MOD_NOREPEAT a held combination would post WM_HOTKEY again on each auto-repeat, and
    // the listener would see repeated presses. Control with Shift gives 0x4000 | 0x2 | 0x4 =
    // 0x4006.
    UINT m = MOD_NOREPEAT;
    if (mods & base::ModShift)
        m |= MOD_SHIFT;
    if (mods & base::ModControl)
        m |= MOD_CONTROL;
    if (mods & base::ModAlt)
        m |= MOD_ALT;
    if (mods & base::ModSuper)
        m |= MOD_WIN;
    return m;
}

// Presses come in through the native event filter, releases through a timer that polls the keys
// marked down. Both paths share keys_. Thread hot keys belong to the thread that registered them,
// so grabbing, releasing and destruction have to happen on that same thread.
class WinBackend : public HotKeyBackend, public QAbstractNativeEventFilter {
public:
    explicit WinBackend(Listener listener) : listener_(std::move(listener)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        poll_.setInterval(30);
        QObject::connect(&poll_, &QTimer::timeout, [this] { check_releases(); });
    }

    ~WinBackend() override {
        // The application object may already be gone at shutdown. Otherwise the filter is removed
        // before the keys are unregistered, so no further message reaches this object.
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        for (auto& [id, key] : keys_)
            UnregisterHotKey(nullptr, id);
    }

    Status grab(int id, const Accelerator& accelerator) override {
        const std::optional<UINT> vk = virtual_key(accelerator.key);
        if (!vk)
            return Status::fail("the key of the shortcut `" + base::to_string(accelerator) +
                                "` is not on this keyboard");
        // Thread hot keys (no window) arrive as WM_HOTKEY in this thread's queue.
        if (!RegisterHotKey(nullptr, id, win_modifiers(accelerator.modifiers), *vk))
            return Status::fail("the shortcut `" + base::to_string(accelerator) +
                                "` is taken by another application");
        // Recorded only after registration succeeded, so release() and the destructor unregister
        // nothing that was refused. The key starts as up; the first WM_HOTKEY marks it down.
        keys_[id] = HeldKey{*vk, false};
        return Status::ok();
    }

    void release(int id) override {
        // An unknown id erases nothing and skips the system call. Erasing a held key also ends its
        // polling, so the listener gets no release for it.
        if (keys_.erase(id))
            UnregisterHotKey(nullptr, id);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        // Hot keys registered without a window carry a null hwnd; one that belongs to a window is
        // left to its owner.
        if (msg->message != WM_HOTKEY || msg->hwnd != nullptr)
            return false;
        auto it = keys_.find(static_cast<int>(msg->wParam));
        if (it == keys_.end())
            return false;
        // Marked down before the timer starts, since check_releases() stops the timer as soon as
        // it finds no key down.
        it->second.down = true;
        listener_(it->first, true);
        poll_.start();
        // Returning true ends the message here, so Qt does not process it further.
        return true;
    }

private:
    struct HeldKey {
        UINT vk;
        bool down;
    };

    // Runs every 30 ms while a grabbed key is down. Only the main key is watched, so letting go of
    // Ctrl while K stays down does not end Ctrl+K. The release is reported on the first tick that
    // finds the key up.
    void check_releases() {
        bool any_down = false;
        for (auto& [id, key] : keys_) {
            if (!key.down)
                continue;
            // The top bit of the result tells whether the key is down now.
            if (GetAsyncKeyState(static_cast<int>(key.vk)) & 0x8000) {
                any_down = true;
                continue;
            }
            key.down = false;
            listener_(id, false);
        }
        if (!any_down)
            poll_.stop();
    }

    Listener listener_;
    std::map<int, HeldKey> keys_;
    QTimer poll_;
};

} // namespace

std::unique_ptr<HotKeyBackend> make_hotkey_backend(HotKeyBackend::Listener listener) {
    return std::make_unique<WinBackend>(std::move(listener));
}

std::optional<std::string> hotkeys_unavailable_reason() {
    return std::nullopt;
}

std::string hotkey_service_name() {
    return "windows";
}

base::Modifier command_or_control_modifier() {
    return base::ModControl;
}

} // namespace shell
