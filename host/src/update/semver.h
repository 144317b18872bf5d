// Semantic versions as release descriptions state them: parsing and precedence.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace murmelo::update {

struct SemVer {
    unsigned long long major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre; // dot-separated identifiers after '-'
    std::string build;            // after '+'; ignored by precedence

    std::string text() const;
};

// "major.minor.patch[-pre][+build]" after stripping leading 'v' characters; nullopt when malformed.
std::optional<SemVer> parse_semver(std::string_view text);

// <0, 0, >0 in precedence order: a pre-release sorts before its release, build metadata is ignored.
int compare(const SemVer& a, const SemVer& b);

} // namespace murmelo::update
