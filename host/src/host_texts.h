// The texts the host shows itself (the tray menu's items, the shell's messages) in the language the page
// chose. Until the page has sent its texts they are the host's own English ones. Event-loop thread only.
#pragma once

#include "commands_args.h"

#include <functional>
#include <string>
#include <vector>

namespace murmelo::host_texts {

// The texts in use: the page's last ones, or English.
const commands::SetHostTextsArgs& current();

// Takes the page's texts: the shell's messages read them from now on, and each listener hears of them.
void set(const commands::SetHostTextsArgs& texts);

// Calls `changed` after every `set`, for as long as the application runs.
void on_changed(std::function<void()> changed);

// The fonts that draw ideographs in the forms of the language's own region (Chinese, Japanese, Korean),
// by the names Debian, macOS and Windows give them, best first; none for other languages.
std::vector<std::string> ideograph_families(const std::string& language);

// Installs, once, the translator through which the shell's own texts (its tr() calls) read the page's.
void install_translator();

} // namespace murmelo::host_texts
