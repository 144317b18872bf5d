// Helpers shared by the fuzz targets: the entry point's signature and a check that stops the run with a
// message, so a broken promise shows up as a crash in libFuzzer and in the corpus replay alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace murmelo::fuzz {

inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Splits an input into at most `parts` pieces at a separator line, so one byte string can carry several
// arguments; missing pieces are empty.
inline std::vector<std::string> split(std::string_view text, std::size_t parts) {
    static constexpr std::string_view kSeparator = "\n-----\n";
    std::vector<std::string> out;
    while (out.size() + 1 < parts) {
        const std::size_t at = text.find(kSeparator);
        if (at == std::string_view::npos)
            break;
        out.emplace_back(text.substr(0, at));
        text.remove_prefix(at + kSeparator.size());
    }
    out.emplace_back(text);
    out.resize(parts);
    return out;
}

} // namespace murmelo::fuzz
