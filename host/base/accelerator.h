// Accelerator texts such as "CommandOrControl+Shift+V": modifiers and one key joined by "+", parsed into
// a platform-neutral form that each global-shortcut backend maps to its own key codes.
#pragma once

#include "result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

enum Modifier : std::uint8_t {
    ModShift = 1 << 0,
    ModControl = 1 << 1,
    ModAlt = 1 << 2,
    // The Command key on macOS, the Windows key elsewhere.
    ModSuper = 1 << 3,
};

// Keys a shortcut may end with. Letters and digits are contiguous so a backend can map them by offset.
enum class Key : std::uint16_t {
    // clang-format off
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    F13, F14, F15, F16, F17, F18, F19, F20, F21, F22, F23, F24,
    Space, Tab, Enter, Escape, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
    ArrowUp, ArrowDown, ArrowLeft, ArrowRight,
    Minus, Equal, BracketLeft, BracketRight, Backslash, Semicolon, Quote, Backquote, Comma, Period, Slash,
    // clang-format on
};

struct Accelerator {
    std::uint8_t modifiers = 0;
    Key key = Key::A;
    bool operator==(const Accelerator&) const = default;
};

// "CommandOrControl" (and "CmdOrCtrl") stands for the modifier given here: ModSuper on macOS, ModControl
// elsewhere. Names are matched without regard to case; the key comes last. A text that names no key,
// two keys, an unknown name or an empty part is refused with an error naming the problem.
Result<Accelerator> parse_accelerator(std::string_view text, Modifier command_or_control);

// A canonical spelling ("Control+Shift+V"), for messages and for telling equal shortcuts apart.
std::string to_string(const Accelerator& accelerator);

// The form of the XDG shortcuts specification that desktop portals take as a preferred trigger:
// "CTRL", "ALT", "SHIFT" and "LOGO", then the key's keysym name ("CTRL+SHIFT+m", "ALT+Page_Up").
std::string to_shortcuts_trigger(const Accelerator& accelerator);

} // namespace base
