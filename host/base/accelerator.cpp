// Parsing of accelerator texts into modifiers and a key.
#include "accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace base {

namespace {

// Splits a text at each "+", lower-cases the parts and looks each up first as a modifier, then as
// a key, collecting modifier bits until one key ends the text. Two printers go the other way:
// to_string gives a spelling that parse_accelerator reads back to the same value, and
// to_shortcuts_trigger gives the names for desktop portals. Both directions rest on the order of
// the Key enum: letters, digits and function keys are mapped by offset, and the printers find the
// other names by position.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Either a fixed modifier or the platform's primary one.
constexpr std::uint8_t kPrimary = 0;

// Names here and in kNamedKeys must be lower-case, as the parts are lower-cased before the
// comparison. kPrimary can stand among the modifier bits because no real modifier is 0.
const std::pair<const char*, std::uint8_t> kModifierNames[] = {
    {"shift", ModShift},         {"control", ModControl},
    {"ctrl", ModControl},        {"alt", ModAlt},
    {"option", ModAlt},          {"super", ModSuper},
    {"meta", ModSuper},          {"command", ModSuper},
    {"cmd", ModSuper},           {"commandorcontrol", kPrimary},
    {"commandorctrl", kPrimary}, {"cmdorctrl", kPrimary},
    {"cmdorcontrol", kPrimary},
};

// "+" cannot be named by its own sign, since that is the separator: "Control++" is refused for its
// empty part.
const std::pair<const char*, Key> kNamedKeys[] = {
    {"space", Key::Space},
    {"tab", Key::Tab},
    {"enter", Key::Enter},
    {"return", Key::Enter},
    {"escape", Key::Escape},
    {"esc", Key::Escape},
    {"backspace", Key::Backspace},
    {"delete", Key::Delete},
    {"insert", Key::Insert},
    {"home", Key::Home},
    {"end", Key::End},
    {"pageup", Key::PageUp},
    {"pagedown", Key::PageDown},
    {"up", Key::ArrowUp},
    {"arrowup", Key::ArrowUp},
    {"down", Key::ArrowDown},
    {"arrowdown", Key::ArrowDown},
    {"left", Key::ArrowLeft},
    {"arrowleft", Key::ArrowLeft},
    {"right", Key::ArrowRight},
    {"arrowright", Key::ArrowRight},
    {"-", Key::Minus},
    {"minus", Key::Minus},
    {"=", Key::Equal},
    {"equal", Key::Equal},
    {"[", Key::BracketLeft},
    {"bracketleft", Key::BracketLeft},
    {"]", Key::BracketRight},
    {"bracketright", Key::BracketRight},
    {"\\", Key::Backslash},
    {"backslash", Key::Backslash},
    {";", Key::Semicolon},
    {"semicolon", Key::Semicolon},
    {"'", Key::Quote},
    {"quote", Key::Quote},
    {"`", Key::Backquote},
    {"backquote", Key::Backquote},
    {",", Key::Comma},
    {"comma", Key::Comma},
    {".", Key::Period},
    {"period", Key::Period},
    {"/", Key::Slash},
    {"slash", Key::Slash},
};

std::optional<std::uint8_t> modifier_named(const std::string& name, Modifier primary) {
    for (const auto& [n, m] : kModifierNames)
        if (name == n)
            return m == kPrimary ? static_cast<std::uint8_t>(primary) : m;
    return std::nullopt;
}

std::optional<Key> key_named(const std::string& name) {
    // Letters, digits and function keys are each consecutive in Key, so 'c' gives Key::A + 2,
    // which is Key::C.
    auto offset = [](Key first, int n) { return static_cast<Key>(static_cast<int>(first) + n); };
    if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
        return offset(Key::A, name[0] - 'a');
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return offset(Key::Digit0, name[0] - '0');
    if (name.size() == 6 && name.rfind("digit", 0) == 0 && name[5] >= '0' && name[5] <= '9')
        return offset(Key::Digit0, name[5] - '0');
    if (name.size() == 4 && name.rfind("key", 0) == 0 && name[3] >= 'a' && name[3] <= 'z')
        return offset(Key::A, name[3] - 'a');
    // At most two digits reach stoi, so it cannot overflow, and "f01" is refused by the check on
    // the first digit. A bare "f" was already taken as the letter.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); }) &&
        name[1] != '0') {
        const int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 24)
            return offset(Key::F1, n - 1);
    }
    for (const auto& [n, k] : kNamedKeys)
        if (name == n)
            return k;
    return std::nullopt;
}

std::string key_name(Key key) {
    const int k = static_cast<int>(key);
    // The tests run in enum order, so each needs only the upper end of its range. F1 is 36, so F5,
    // at 40, gives 40 - 36 + 1 = 5.
    if (key <= Key::Z)
        return std::string(1, static_cast<char>('A' + k));
    if (key <= Key::Digit9)
        return std::string(1, static_cast<char>('0' + k - static_cast<int>(Key::Digit0)));
    if (key <= Key::F24)
        return "F" + std::to_string(k - static_cast<int>(Key::F1) + 1);
    // In the order of Key from Space to Slash; a key added to that stretch needs its name at the
    // same place here and in keysym_name. at() throws for a value past the end.
    static const std::array<const char*, 26> rest = {
        "Space",      "Tab",       "Enter",  "Escape",      "Backspace",    "Delete",    "Insert",
        "Home",       "End",       "PageUp", "PageDown",    "ArrowUp",      "ArrowDown", "ArrowLeft",
        "ArrowRight", "Minus",     "Equal",  "BracketLeft", "BracketRight", "Backslash", "Semicolon",
        "Quote",      "Backquote", "Comma",  "Period",      "Slash"};
    return rest.at(static_cast<std::size_t>(k - static_cast<int>(Key::Space)));
}

} // namespace

Result<Accelerator> parse_accelerator(std::string_view text, Modifier command_or_control) {
    using R = Result<Accelerator>;
    const std::string quoted = "`" + std::string(text) + "`";
    if (text.empty())
        return R::fail("the accelerator is empty");
    Accelerator acc;
    bool have_key = false;
    std::size_t start = 0;
    // "CommandOrControl+Shift+V" with ModControl takes three rounds: the modifiers become 2, then
    // 3, then the key is V and no further "+" is found.
    for (;;) {
        const std::size_t plus = text.find('+', start);
        const std::string_view part =
            text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
        const std::string name = lower(part);
        // A trailing "+" also lands here: start then equals the length, for which substr gives an
        // empty part.
        if (name.empty())
            return R::fail("the accelerator " + quoted + " has an empty part");
        // Tested before the lookup, so a modifier after the key is refused just as a second key
        // is: "V+Control" fails.
        if (have_key)
            return R::fail("the accelerator " + quoted + " must end with its one key");
        if (auto m = modifier_named(name, command_or_control)) {
            // Or-ing lets a modifier be named twice, as in "Ctrl+Control+V", without effect.
            acc.modifiers |= *m;
        } else if (auto k = key_named(name)) {
            acc.key = *k;
            have_key = true;
        } else {
            return R::fail("the accelerator " + quoted + " names an unknown key `" + std::string(part) + "`");
        }
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    // Modifiers alone, as in "Control+Shift", end up here; a key without modifiers is accepted.
    if (!have_key)
        return R::fail("the accelerator " + quoted + " names no key");
    return acc;
}

std::string to_string(const Accelerator& a) {
    std::string out;
    // The fixed order makes the text independent of how the accelerator was typed: "Shift+Ctrl+v"
    // gives "Control+Shift+V".
    const std::pair<Modifier, const char*> order[] = {
        {ModControl, "Control"}, {ModAlt, "Alt"}, {ModShift, "Shift"}, {ModSuper, "Super"}};
    for (const auto& [m, name] : order)
        if (a.modifiers & m) {
            out += name;
            out += '+';
        }
    return out + key_name(a.key);
}

namespace {

// Keysym names, as xkbcommon spells them; letters by their lower-case keysym, as a key reports them.
std::string keysym_name(Key key) {
    const int k = static_cast<int>(key);
    if (key <= Key::Z)
        return std::string(1, static_cast<char>('a' + k));
    if (key <= Key::Digit9)
        return std::string(1, static_cast<char>('0' + (k - static_cast<int>(Key::Digit0))));
    if (key <= Key::F24)
        return "F" + std::to_string(k - static_cast<int>(Key::F1) + 1);
    static const std::array<const char*, 26> rest = {
        "space",      "Tab",   "Return", "Escape",      "BackSpace",    "Delete",    "Insert",
        "Home",       "End",   "Prior",  "Next",        "Up",           "Down",      "Left",
        "Right",      "minus", "equal",  "bracketleft", "bracketright", "backslash", "semicolon",
        "apostrophe", "grave", "comma",  "period",      "slash"};
    return rest.at(static_cast<std::size_t>(k - static_cast<int>(Key::Space)));
}

} // namespace

std::string to_shortcuts_trigger(const Accelerator& a) {
    std::string out;
    const std::pair<Modifier, const char*> order[] = {
        {ModControl, "CTRL"}, {ModAlt, "ALT"}, {ModShift, "SHIFT"}, {ModSuper, "LOGO"}};
    for (const auto& [m, name] : order)
        if (a.modifiers & m) {
            out += name;
            out += '+';
        }
    // The letter stays lower-case even with Shift, which is spelt out before it: Control, Shift
    // and V give "CTRL+SHIFT+v".
    return out + keysym_name(a.key);
}

} // namespace base
