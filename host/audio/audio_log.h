// Failing calls of the sound services, in the host's log under the "murmelo.audio" category: which back end,
// which call, which code, so a report from a user's machine says what went wrong where. Declared without Qt,
// so the back ends still build (and cross-compile) without it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace audio {

// One warning line: "<backend>: <call> failed: <code>".
void log_failure(std::string_view backend, std::string_view call, std::string_view code);

// A Windows HRESULT as its documentation spells it: "0x88890004".
std::string hresult_code(std::uint32_t hr);

// An OSStatus as a number, with its four characters when it is a four-character code: "'!dat' (560226676)".
std::string os_status_code(std::int32_t status);

} // namespace audio
