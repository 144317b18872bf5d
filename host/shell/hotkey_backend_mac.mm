// System-wide key combinations on macOS through Carbon hot keys, which report presses and releases to
// the application's event target.
#include "hotkey_backend.h"

#import <Carbon/Carbon.h>

#include <map>
#include <optional>

namespace shell {

using base::Accelerator;
using base::Key;
using base::Status;

namespace {

constexpr OSType kSignature = 'mrml';

std::optional<UInt32> virtual_key(Key key) {
    // The ANSI key codes follow the keyboard layout, not the alphabet, so every key is listed.
    static const std::map<Key, UInt32> codes = {
        {Key::A, kVK_ANSI_A},
        {Key::B, kVK_ANSI_B},
        {Key::C, kVK_ANSI_C},
        {Key::D, kVK_ANSI_D},
        {Key::E, kVK_ANSI_E},
        {Key::F, kVK_ANSI_F},
        {Key::G, kVK_ANSI_G},
        {Key::H, kVK_ANSI_H},
        {Key::I, kVK_ANSI_I},
        {Key::J, kVK_ANSI_J},
        {Key::K, kVK_ANSI_K},
        {Key::L, kVK_ANSI_L},
        {Key::M, kVK_ANSI_M},
        {Key::N, kVK_ANSI_N},
        {Key::O, kVK_ANSI_O},
        {Key::P, kVK_ANSI_P},
        {Key::Q, kVK_ANSI_Q},
        {Key::R, kVK_ANSI_R},
        {Key::S, kVK_ANSI_S},
        {Key::T, kVK_ANSI_T},
        {Key::U, kVK_ANSI_U},
        {Key::V, kVK_ANSI_V},
        {Key::W, kVK_ANSI_W},
        {Key::X, kVK_ANSI_X},
        {Key::Y, kVK_ANSI_Y},
        {Key::Z, kVK_ANSI_Z},
        {Key::Digit0, kVK_ANSI_0},
        {Key::Digit1, kVK_ANSI_1},
        {Key::Digit2, kVK_ANSI_2},
        {Key::Digit3, kVK_ANSI_3},
        {Key::Digit4, kVK_ANSI_4},
        {Key::Digit5, kVK_ANSI_5},
        {Key::Digit6, kVK_ANSI_6},
        {Key::Digit7, kVK_ANSI_7},
        {Key::Digit8, kVK_ANSI_8},
        {Key::Digit9, kVK_ANSI_9},
        {Key::F1, kVK_F1},
        {Key::F2, kVK_F2},
        {Key::F3, kVK_F3},
        {Key::F4, kVK_F4},
        {Key::F5, kVK_F5},
        {Key::F6, kVK_F6},
        {Key::F7, kVK_F7},
        {Key::F8, kVK_F8},
        {Key::F9, kVK_F9},
        {Key::F10, kVK_F10},
        {Key::F11, kVK_F11},
        {Key::F12, kVK_F12},
        {Key::F13, kVK_F13},
        {Key::F14, kVK_F14},
        {Key::F15, kVK_F15},
        {Key::F16, kVK_F16},
        {Key::F17, kVK_F17},
        {Key::F18, kVK_F18},
        {Key::F19, kVK_F19},
        {Key::F20, kVK_F20},
        {Key::Space, kVK_Space},
        {Key::Tab, kVK_Tab},
        {Key::Enter, kVK_Return},
        {Key::Escape, kVK_Escape},
        {Key::Backspace, kVK_Delete},
        {Key::Delete, kVK_ForwardDelete},
        {Key::Insert, kVK_Help},
        {Key::Home, kVK_Home},
        {Key::End, kVK_End},
        {Key::PageUp, kVK_PageUp},
        {Key::PageDown, kVK_PageDown},
        {Key::ArrowUp, kVK_UpArrow},
        {Key::ArrowDown, kVK_DownArrow},
        {Key::ArrowLeft, kVK_LeftArrow},
        {Key::ArrowRight, kVK_RightArrow},
        {Key::Minus, kVK_ANSI_Minus},
        {Key::Equal, kVK_ANSI_Equal},
        {Key::BracketLeft, kVK_ANSI_LeftBracket},
        {Key::BracketRight, kVK_ANSI_RightBracket},
        {Key::Backslash, kVK_ANSI_Backslash},
        {Key::Semicolon, kVK_ANSI_Semicolon},
        {Key::Quote, kVK_ANSI_Quote},
        {Key::Backquote, kVK_ANSI_Grave},
        {Key::Comma, kVK_ANSI_Comma},
        {Key::Period, kVK_ANSI_Period},
        {Key::Slash, kVK_ANSI_Slash},
    };
    auto it = codes.find(key);
    return it == codes.end() ? std::nullopt : std::optional<UInt32>(it->second);
}

UInt32 carbon_modifiers(std::uint8_t mods) {
    UInt32 m = 0;
    if (mods & base::ModShift)
        m |= shiftKey;
    if (mods & base::ModControl)
        m |= controlKey;
    if (mods & base::ModAlt)
        m |= optionKey;
    if (mods & base::ModSuper)
        m |= cmdKey;
    return m;
}

class CarbonBackend : public HotKeyBackend {
public:
    explicit CarbonBackend(Listener listener) : listener_(std::move(listener)) {
        const EventTypeSpec kinds[] = {{kEventClassKeyboard, kEventHotKeyPressed},
                                       {kEventClassKeyboard, kEventHotKeyReleased}};
        InstallApplicationEventHandler(NewEventHandlerUPP(&CarbonBackend::on_event), 2, kinds, this,
                                       &handler_);
    }

    ~CarbonBackend() override {
        for (auto& [id, ref] : hot_keys_)
            UnregisterEventHotKey(ref);
        if (handler_)
            RemoveEventHandler(handler_);
    }

    Status grab(int id, const Accelerator& accelerator) override {
        const std::optional<UInt32> code = virtual_key(accelerator.key);
        if (!code)
            return Status::fail("the key of the shortcut `" + base::to_string(accelerator) +
                                "` is not on this keyboard");
        EventHotKeyRef ref = nullptr;
        const EventHotKeyID hot_key_id{kSignature, static_cast<UInt32>(id)};
        const OSStatus status = RegisterEventHotKey(*code, carbon_modifiers(accelerator.modifiers),
                                                    hot_key_id, GetApplicationEventTarget(), 0, &ref);
        if (status != noErr)
            return Status::fail("the shortcut `" + base::to_string(accelerator) +
                                "` is taken by another application");
        hot_keys_[id] = ref;
        return Status::ok();
    }

    void release(int id) override {
        auto it = hot_keys_.find(id);
        if (it == hot_keys_.end())
            return;
        UnregisterEventHotKey(it->second);
        hot_keys_.erase(it);
    }

private:
    static OSStatus on_event(EventHandlerCallRef, EventRef event, void* self) {
        EventHotKeyID id{};
        if (GetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, nullptr, sizeof(id), nullptr,
                              &id) != noErr ||
            id.signature != kSignature)
            return eventNotHandledErr;
        static_cast<CarbonBackend*>(self)->listener_(static_cast<int>(id.id),
                                                     GetEventKind(event) == kEventHotKeyPressed);
        return noErr;
    }

    Listener listener_;
    EventHandlerRef handler_ = nullptr;
    std::map<int, EventHotKeyRef> hot_keys_;
};

} // namespace

std::unique_ptr<HotKeyBackend> make_hotkey_backend(HotKeyBackend::Listener listener) {
    return std::make_unique<CarbonBackend>(std::move(listener));
}

std::optional<std::string> hotkeys_unavailable_reason() {
    return std::nullopt;
}

std::string hotkey_service_name() {
    return "carbon";
}

base::Modifier command_or_control_modifier() {
    return base::ModSuper;
}

} // namespace shell
