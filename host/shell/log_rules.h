// What Qt's own logging prints on the terminal by default.
#pragma once

namespace shell {

// Keeps Qt WebEngine's and the scene graph's information lines (the engine's set-up, printed at every
// start) off the terminal, unless the user chose logging rules of their own (QT_LOGGING_RULES or
// QT_LOGGING_CONF). Warnings and errors always show. Call before the application object exists.
void keep_library_info_quiet();

} // namespace shell
