// Failing calls of the sound services, in the host's log under the "murmelo.audio" category: which back end,
// which call, which code, so a report from a user's machine says what went wrong where. Declared without Qt,
// so the back ends still build (and cross-compile) without it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace audio {

enum class LogLevel {
    warning, // a failure the user meets: a capture that ends or never opens, a list that cannot be read
    info,    // an outage the page already tells of and that is retried (no server): shown only on request,
             // with QT_LOGGING_RULES="murmelo.audio.info=true"
};

// One line: "<backend>: <call> failed: <code>".
void log_failure(std::string_view backend, std::string_view call, std::string_view code,
                 LogLevel level = LogLevel::warning);

// A Windows HRESULT as its documentation spells it: "0x88890004".
std::string hresult_code(std::uint32_t hr);

// An OSStatus as a number, with its four characters when it is a four-character code: "'!dat' (560226676)".
std::string os_status_code(std::int32_t status);

} // namespace audio
