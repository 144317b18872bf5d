// Accelerator texts: modifiers and their aliases, the platform's CommandOrControl, keys, and refused texts.
#include "accelerator.h"

#include <gtest/gtest.h>
#include <string>

using namespace base;

namespace {

// Runs tables of accelerator texts through parse_accelerator and checks either the canonical text
// that to_string makes of the result or the exact error. The modifier handed over with the text
// decides what CommandOrControl becomes, so the results for both kinds of platform are checked on
// one machine. Two further tests compare parsed values directly and spell them with
// to_shortcuts_trigger; both start from a parse too, so a change in parsing can fail them as well.
struct Parsed {
    const char* text;
    // What CommandOrControl and CmdOrCtrl become in this row. Cmd and Command on their own do not
    // follow it: the F12 row passes ModControl and still gets Super.
    Modifier primary;
    // Modifiers come out in a fixed order, Control before Alt and Shift, and Super after them, so
    // "shift+ctrl+v" gives "Control+Shift+V".
    std::string canonical;
};

class AcceleratorParses : public ::testing::TestWithParam<Parsed> {};

TEST_P(AcceleratorParses, IntoModifiersAndKey) {
    const Parsed& p = GetParam();
    auto a = parse_accelerator(p.text, p.primary);
    // Ends the case for a refused text, because the next check reads the value; the parser's own
    // error then appears in the failure message.
    ASSERT_TRUE(a.is_ok()) << p.text << ": " << a.error();
    EXPECT_EQ(to_string(a.value()), p.canonical) << p.text;
}

// Repeated modifiers fold into one: the six modifier names of the F12 row leave only Alt and
// Super. KeyV and Digit0 lose their prefix, and "/" is spelt Slash.
INSTANTIATE_TEST_SUITE_P(Texts, AcceleratorParses,
                         ::testing::Values(
                             // The two default shortcuts, on Linux/Windows and on macOS.
                             Parsed{"CommandOrControl+Shift+V", ModControl, "Control+Shift+V"},
                             Parsed{"CommandOrControl+Shift+M", ModControl, "Control+Shift+M"},
                             Parsed{"CommandOrControl+Shift+V", ModSuper, "Shift+Super+V"},
                             Parsed{"CmdOrCtrl+Shift+M", ModControl, "Control+Shift+M"},
                             // Case, order and aliases do not matter; the canonical form is the same.
                             Parsed{"shift+ctrl+v", ModControl, "Control+Shift+V"},
                             Parsed{"SHIFT+CONTROL+KeyV", ModControl, "Control+Shift+V"},
                             Parsed{"Alt+Option+Super+Meta+Cmd+Command+F12", ModControl, "Alt+Super+F12"},
                             Parsed{"Ctrl+Alt+Delete", ModControl, "Control+Alt+Delete"},
                             // A key alone, digits, function keys to 24, named keys and punctuation.
                             Parsed{"F24", ModControl, "F24"}, Parsed{"Ctrl+7", ModControl, "Control+7"},
                             Parsed{"Ctrl+Digit0", ModControl, "Control+0"},
                             Parsed{"Shift+Esc", ModControl, "Shift+Escape"},
                             Parsed{"Ctrl+Return", ModControl, "Control+Enter"},
                             Parsed{"Alt+Up", ModControl, "Alt+ArrowUp"},
                             Parsed{"Ctrl+PageDown", ModControl, "Control+PageDown"},
                             Parsed{"Ctrl+/", ModControl, "Control+Slash"},
                             Parsed{"Ctrl+Shift+Space", ModControl, "Control+Shift+Space"}));

struct Refused {
    const char* text;
    // The whole message, with the offending text quoted exactly as it was given, blanks included.
    const char* error;
};

// A fixture of its own, since a parameterised fixture takes a single parameter type.
class AcceleratorRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(AcceleratorRefuses, WithAnErrorNamingTheProblem) {
    auto a = parse_accelerator(GetParam().text, ModControl);
    ASSERT_FALSE(a.is_ok()) << GetParam().text;
    EXPECT_EQ(a.error(), GetParam().error);
}

// F0 and F25 lie just outside the function keys. Blanks are not trimmed, so " Ctrl" is looked up
// as a key and not found. A second key and a modifier after the key share one message.
INSTANTIATE_TEST_SUITE_P(
    Texts, AcceleratorRefuses,
    ::testing::Values(
        Refused{"", "the accelerator is empty"},
        Refused{"CommandOrControl+Shift", "the accelerator `CommandOrControl+Shift` names no key"},
        Refused{"Ctrl+Shift+Banana", "the accelerator `Ctrl+Shift+Banana` names an unknown key `Banana`"},
        Refused{"Ctrl+V+M", "the accelerator `Ctrl+V+M` must end with its one key"},
        Refused{"V+Shift", "the accelerator `V+Shift` must end with its one key"},
        Refused{"Ctrl++V", "the accelerator `Ctrl++V` has an empty part"},
        Refused{"Ctrl+Shift+", "the accelerator `Ctrl+Shift+` has an empty part"},
        Refused{" Ctrl+V", "the accelerator ` Ctrl+V` names an unknown key ` Ctrl`"},
        Refused{"Ctrl+F0", "the accelerator `Ctrl+F0` names an unknown key `F0`"},
        Refused{"Ctrl+F25", "the accelerator `Ctrl+F25` names an unknown key `F25`"},
        Refused{"Ctrl+ü", "the accelerator `Ctrl+ü` names an unknown key `ü`"}));

TEST(Accelerator, EqualShortcutsCompareEqualWhateverTheirSpelling) {
    EXPECT_EQ(parse_accelerator("CmdOrCtrl+Shift+V", ModControl).value(),
              parse_accelerator("shift+control+v", ModControl).value());
    // Guards against an equality that ignores the key: these two differ in nothing else.
    EXPECT_FALSE(parse_accelerator("Ctrl+Shift+V", ModControl).value() ==
                 parse_accelerator("Ctrl+Shift+M", ModControl).value());
}

// What a desktop portal is asked for: the shortcuts specification's modifiers and xkb keysym names, which
// differ from our own key names exactly where a portal would otherwise bind nothing.
TEST(Accelerator, SpellsThePortalsPreferredTrigger) {
    const std::pair<const char*, const char*> cases[] = {
        {"CommandOrControl+Shift+V", "CTRL+SHIFT+v"},
        {"CommandOrControl+Shift+M", "CTRL+SHIFT+m"},
        {"Super+Alt+Control+Shift+F12", "CTRL+ALT+SHIFT+LOGO+F12"},
        {"Alt+PageUp", "ALT+Prior"},
        {"Ctrl+Enter", "CTRL+Return"},
        {"Ctrl+Backspace", "CTRL+BackSpace"},
        {"Ctrl+Space", "CTRL+space"},
        {"Ctrl+7", "CTRL+7"},
        {"Shift+ArrowLeft", "SHIFT+Left"},
        {"Ctrl+Quote", "CTRL+apostrophe"},
        {"Ctrl+Backquote", "CTRL+grave"},
        {"Ctrl+Slash", "CTRL+slash"},
        {"F24", "F24"},
    };
    // ModControl is passed throughout, so CommandOrControl is expected as CTRL. The value is taken
    // without asking is_ok, so a row added here must hold a text the parser accepts.
    for (const auto& [text, trigger] : cases)
        EXPECT_EQ(to_shortcuts_trigger(parse_accelerator(text, ModControl).value()), trigger) << text;
}

} // namespace
