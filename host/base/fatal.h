// Ends the process after a start-up or thread failure the host cannot recover from.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace base {

[[noreturn]] inline void fatal(std::string_view message, int status = 101) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(stderr);
    std::_Exit(status);
}

} // namespace base
